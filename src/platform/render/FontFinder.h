#pragma once

#include <string>

namespace rv {

/// Finds the file of a font family on this machine through fontconfig, so the interface's fonts need
/// no fixed path. Only TrueType files count (the font reader reads nothing else).
class FontFinder {
 public:
  /// What fontconfig offered for a request: its best file and how well that fits.
  struct Offer {
    std::string file;  ///< empty: fontconfig offered nothing (or is not usable)
    bool sameFamily = false;
    bool sameStyle = false;  ///< the weight (bold or regular), upright, normal width
    bool trueType = false;
  };

  /// The file to load for `family` (bold or regular): fontconfig's own file of that family when it
  /// has one; else `fallback` when that file exists (so the look stays as it was); else the TrueType
  /// font fontconfig would put in its place; else `fallback`, whose loading then reports it missing.
  /// Each answer is looked up once per process.
  static std::string Find(const std::string& family, bool bold, const std::string& fallback);

  /// The choice Find makes from fontconfig's offer.
  static std::string Choose(const Offer& offer, const std::string& fallback, bool fallbackExists);

  /// Asks fontconfig (a configuration of its own, freed again, so nothing stays behind).
  static Offer Ask(const std::string& family, bool bold);
};

}  // namespace rv
