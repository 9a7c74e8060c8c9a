#pragma once

#include <functional>
#include <string>

namespace rv {

/// The online services core the game starts at launch, on the desktop: it only learns its environment
/// and says it has started. Nothing is sent anywhere. Process-wide and main-thread only.
class OnlineServices {
 public:
  struct Options {
    std::string environmentName;
  };
  enum class State { Uninitialized, Initializing, Initialized };
  /// How a start-up ended; `error` says why when it did not work.
  struct Result {
    bool ok = false;
    std::string error;
  };
  using Done = std::function<void(const Result&)>;

  /// Starts the core. The answer comes on a later frame of the running engine, on the main thread:
  /// success (logged "[services] online services started (environment: X)"), or a failure for an
  /// empty environment name. Without a running engine there is no later frame, so it fails at once.
  /// A start while already started answers success again without a second log line.
  static void InitializeAsync(const Options& options, Done done = {});
  static State GetState();
  /// The environment the core started with; empty until it has.
  static const std::string& Environment();
  /// Forgets the start-up, as a new launch (tests and session scripts).
  static void Reset();
};

}  // namespace rv
