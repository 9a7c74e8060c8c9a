#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv::adnet {

/// What a request carries to the network. The simulated networks only log the keywords.
struct AdRequest {
  std::vector<std::string> keywords;
};

/// Why a load or a show did not work.
struct AdError {
  int code = 0;
  std::string message;
  /// "Code 2: Network error." — the text the game logs after its own words.
  std::string ToString() const;
};

/// A payment for one impression, in the network's micro-units (1,000,000 to the unit of the currency).
struct AdValue {
  std::int64_t valueMicros = 0;
  std::string currencyCode;
};

/// What a rewarded ad pays when it has been watched: an amount and a type text set on the network.
struct Reward {
  double amount = 0.0;
  std::string type;
};

/// Where a loaded ad came from.
struct ResponseInfo {
  std::string responseId;
  std::string adapter;
  /// "{ ResponseId: ..., Adapter: ... }"
  std::string ToString() const;
};

/// A banner's size in density-independent pixels (the interface canvas's units).
struct AdSize {
  int width = 0;
  int height = 0;
  static constexpr AdSize Banner() { return {320, 50}; }
  static constexpr AdSize MediumRectangle() { return {300, 250}; }
};

/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// The screen orientation an app-open ad is laid out for.
enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };

/// How the simulated network answers the next loads of one unit (set by scripts and tests).
enum class LoadOutcome {
  Fill,    ///< an ad
  NoFill,  ///< neither an ad nor an error (the network had nothing to give)
  Error,   ///< an error, no ad
};

/// How a full-screen ad on screen ended.
enum class ShowEnd {
  Completed,  ///< watched for its whole length
  Skipped,    ///< closed by the player before its end
  Failed,     ///< could not be shown (or broke while showing)
};

}  // namespace rv::adnet
