#pragma once

#include <string>

namespace rv::adnet {

enum class SecondaryInitializationError { Unknown, InternalError, InvalidArgument, AdBlockerDetected };
enum class SecondaryLoadError { Unknown, InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class SecondaryShowError {
  Unknown,
  NotInitialized,
  NotReady,
  VideoPlayerError,
  InvalidArgument,
  NoConnection,
  AlreadyShowing,
  InternalError,
};
enum class SecondaryShowCompletionState { Unknown, Completed, Skipped };

/// "INTERNAL_ERROR", "NO_FILL", "NOT_READY", "COMPLETED" ... as the network names them in its reports.
const char* ErrorName(SecondaryInitializationError error);
const char* ErrorName(SecondaryLoadError error);
const char* ErrorName(SecondaryShowError error);
const char* StateName(SecondaryShowCompletionState state);

/// The secondary network's reports. A listener that is also a scene component (Object) is not told
/// once it has been destroyed; any other listener must outlive its requests.
class SecondaryInitializationListener {
 public:
  virtual ~SecondaryInitializationListener() = default;
  virtual void OnInitializationComplete() = 0;
  virtual void OnInitializationFailed(SecondaryInitializationError error, const std::string& message) = 0;
};

class SecondaryLoadListener {
 public:
  virtual ~SecondaryLoadListener() = default;
  virtual void OnAdLoaded(const std::string& placementId) = 0;
  virtual void OnAdFailedToLoad(const std::string& placementId, SecondaryLoadError error,
                                const std::string& message) = 0;
};

class SecondaryShowListener {
 public:
  virtual ~SecondaryShowListener() = default;
  virtual void OnShowFailure(const std::string& placementId, SecondaryShowError error,
                             const std::string& message) = 0;
  virtual void OnShowStart(const std::string& placementId) = 0;
  virtual void OnShowClick(const std::string& placementId) = 0;
  virtual void OnShowComplete(const std::string& placementId, SecondaryShowCompletionState state) = 0;
};

}  // namespace rv::adnet
