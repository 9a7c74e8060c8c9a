/*
 * Resolves a font family and weight to a file path. A request first goes through a process-wide
 * table; on a miss fontconfig is asked for its closest font, that answer is graded for family,
 * style and format, and a separate pure choice weighs it against the caller's fallback. In the
 * browser build the offer is always empty, so the fallback is what comes back.
 */
#include "platform/render/FontFinder.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <tuple>

namespace rv {
#ifndef __EMSCRIPTEN__
namespace {

// Fontconfig's strings are unsigned bytes.
const FcChar8* Bytes(const std::string& text) {
  return reinterpret_cast<const FcChar8*>(text.c_str());
}
std::string Text(const FcChar8* bytes) {
  return reinterpret_cast<const char*>(bytes);
}

bool HasFamily(FcPattern* font, const std::string& family) {
  FcChar8* value = nullptr;
  // A font can list several family names, such as translations, so each is compared until the
  // index runs out.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(value, Bytes(family)) == 0) {
      return true;
    }
  }
  return false;
}

bool HasStyle(FcPattern* font, bool bold) {
  int weight = 0;
  int slant = 0;
  int width = 0;
  if (FcPatternGetInteger(font, FC_WEIGHT, 0, &weight) != FcResultMatch ||
      FcPatternGetInteger(font, FC_SLANT, 0, &slant) != FcResultMatch) {
    return false;
  }
  // A font that states no width is accepted as normal, whereas a missing weight or slant has
  // already failed it.
  if (FcPatternGetInteger(font, FC_WIDTH, 0, &width) == FcResultMatch && width != FC_WIDTH_NORMAL) {
    return false;
  }
  const bool isBold = weight >= FC_WEIGHT_BOLD;
  // Medium (100) lies between book (75) and demibold (180), so it passes as regular; demibold
  // itself counts as neither regular nor bold.
  const bool isRegular = weight >= FC_WEIGHT_BOOK && weight < FC_WEIGHT_DEMIBOLD;
  return slant == FC_SLANT_ROMAN && (bold ? isBold : isRegular);
}

}  // namespace

FontFinder::Offer FontFinder::Ask(const std::string& family, bool bold) {
  Offer offer;
  // Read once for the run (and let go at exit): loading fontconfig's configuration and caches is
  // most of a look-up's cost (about 3 ms), and the interface asks twice before its first frame.
  struct LoadedConfig {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ~LoadedConfig() {
      if (config != nullptr) {
        FcConfigDestroy(config);
      }
    }
  };
  static const LoadedConfig loaded;
  FcConfig* const config = loaded.config;
  if (config == nullptr) {
    return offer;
  }
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, Bytes(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcPatternAddString(pattern, FC_FONTFORMAT, Bytes("TrueType"));
  // Both substitutions must run before the match: the first applies the configuration's rules, the
  // second fills in what the pattern leaves unset.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // The match is the nearest font, not necessarily one of the requested family, which is why the
  // result is checked below.
  FcPattern* font = FcFontMatch(config, pattern, &result);
  if (font != nullptr) {
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
      // The strings belong to the font pattern, so they are copied before it is destroyed.
      offer.file = Text(file);
      offer.sameFamily = HasFamily(font, family);
      offer.sameStyle = HasStyle(font, bold);
      offer.trueType =
          FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch && Text(format) == "TrueType";
    }
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pattern);
  return offer;
}

#else

// The browser has no fontconfig: the fonts are packed with the page at the fallback paths.
FontFinder::Offer FontFinder::Ask(const std::string& /*family*/, bool /*bold*/) {
  return {};
}

#endif

std::string FontFinder::Choose(const Offer& offer, const std::string& fallback, bool fallbackExists) {
  const bool usable = !offer.file.empty() && offer.trueType;
  if (usable && offer.sameFamily && offer.sameStyle) {
    return offer.file;
  }
  // With a usable font of another family, an existing fallback wins and a missing one loses; with
  // no usable font the fallback is returned even if missing.
  if (fallbackExists || !usable) {
    return fallback;
  }
  return offer.file;
}

std::string FontFinder::Find(const std::string& family, bool bold, const std::string& fallback) {
  static std::mutex mutex;
  static std::map<std::tuple<std::string, bool, std::string>, std::string> found;
  // Held through the whole look-up, so threads asking for the same font at once query fontconfig
  // only once.
  std::lock_guard lock(mutex);
  auto key = std::make_tuple(family, bold, fallback);
  if (auto it = found.find(key); it != found.end()) {
    return it->second;
  }
  std::error_code ec;
  // The error-code overload reports a failed check as false instead of throwing. The result is
  // baked into the stored answer, so a fallback file that appears later goes unnoticed.
  const bool fallbackExists = !fallback.empty() && std::filesystem::is_regular_file(fallback, ec);
  std::string file = Choose(Ask(family, bold), fallback, fallbackExists);
  found.emplace(std::move(key), file);
  return file;
}

}  // namespace rv
