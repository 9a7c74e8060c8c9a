#include "platform/services/Share.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/Log.h"
#include "platform/sdl/SdlLibrary.h"

namespace rv {
namespace {

std::string& LastSharedText() {
  static std::string text;
  return text;
}

}  // namespace

bool Share::Text(const std::string& text) {
  LastSharedText() = text;
  bool placed = false;
#ifdef __EMSCRIPTEN__
  // In a browser: its share sheet where there is one (a phone's), else its clipboard; where it has
  // neither, the log says so.
  placed = EM_ASM_INT(
               {
                 var text = UTF8ToString($0);
                 if (typeof navigator === 'undefined') {
                   return 0;
                 }
                 if (navigator.share) {
                   navigator.share({text : text}).catch(function() {});
                   return 1;
                 }
                 if (navigator.clipboard && navigator.clipboard.writeText) {
                   navigator.clipboard.writeText(text).catch(function() {});
                   return 1;
                 }
                 return 0;
               },
               text.c_str()) != 0;
  if (!placed) {
    Log::Info("Share: this browser can neither share nor copy; the text is kept for the interface only");
  }
#else
  // Without SDL in the process there is no window, and so no clipboard: nothing is loaded to learn it.
  const SdlLibrary* sdl = SdlLibrary::IfPresent();
  if (sdl == nullptr || sdl->WasInit(SDL_INIT_VIDEO) == 0) {
    Log::Info("Share: no clipboard in this run; the text is kept for the interface only");
  } else if (sdl->SetClipboardText(text.c_str()) != 0) {
    Log::Warning(std::string("Share: the clipboard refused the text: ") + sdl->GetError());
  } else {
    placed = true;
  }
#endif
  // The interface confirms the share either way: on a phone the sheet opens even when nothing is picked.
  Shared().Invoke(LastSharedText());
  return placed;
}

const std::string& Share::LastShared() {
  return LastSharedText();
}

Event<const std::string&>& Share::Shared() {
  static Event<const std::string&> shared;
  return shared;
}

}  // namespace rv
