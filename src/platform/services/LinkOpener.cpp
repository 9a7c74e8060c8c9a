#include "platform/services/LinkOpener.h"


#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/sdl/SdlLibrary.h"

namespace rv {
namespace {

struct OpenerState {
  std::string lastRequested;
  LinkOpener::Handler handler;
};

OpenerState& State() {
  static OpenerState state;
  return state;
}

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A refused address may hold anything; the log gets it with its unprintable bytes masked.
std::string Printable(const std::string& url) {
  std::string out = url;
  for (char& c : out) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      c = '?';
    }
  }
  return out;
}

}  // namespace

bool LinkOpener::IsAcceptable(const std::string& url) {
  static constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size() || url.compare(0, kScheme.size(), kScheme) != 0) {
    return false;
  }
  for (char c : url) {
    auto byte = static_cast<unsigned char>(c);
    // Spaces, control characters and anything outside ASCII: an address the store or the site
    // gives us never has them, and they are how a crafted link hides what it really opens.
    if (byte <= 0x20 || byte >= 0x7f) {
      return false;
    }
  }
  std::size_t hostStart = kScheme.size();
  std::size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) {
    hostEnd = url.size();
  }
  std::string_view authority(url.data() + hostStart, hostEnd - hostStart);
  // A port is allowed; user names ("name@host") are not, they disguise the real host.
  std::string_view host = authority;
  if (std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) {
      return false;
    }
    for (char c : port) {
      if (c < '0' || c > '9') {
        return false;
      }
    }
  }
  if (host.empty() || host.front() == '.' || host.front() == '-' || host.back() == '-' ||
      host.find("..") != std::string_view::npos) {
    return false;
  }
  for (char c : host) {
    if (!IsHostChar(c)) {
      return false;
    }
  }
  return true;
}

bool LinkOpener::Open(const std::string& url) {
  OpenerState& state = State();
  state.lastRequested = url;
  if (!IsAcceptable(url)) {
    Log::Warning("LinkOpener: refused to open \"" + Printable(url) +
                 "\": only plain https addresses are opened");
    return false;
  }
  bool opened = false;
  if (state.handler) {
    opened = state.handler(url);
  } else {
    // SDL hands the address to the desktop's opener as one argument; no shell ever sees it.
    std::string error;
    const SdlLibrary* sdl = SdlLibrary::Open(&error);
    opened = sdl != nullptr && sdl->OpenURL(url.c_str()) == 0;
    if (!opened) {
      Log::Warning("LinkOpener: could not open \"" + url + "\": " + (sdl != nullptr ? sdl->GetError() : error));
    }
  }
  if (opened) {
    Log::Info("LinkOpener: opened " + url);
  }
  return opened;
}

const std::string& LinkOpener::LastRequested() {
  return State().lastRequested;
}

void LinkOpener::SetHandler(Handler handler) {
  State().handler = std::move(handler);
}

}  // namespace rv
