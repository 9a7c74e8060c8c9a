/*
 * Maps scene names to positions in scenes_ and holds at most one pending load. LoadScene checks
 * its argument and stores only an index; TakeRequest hands that index over once, and BuilderAt
 * gives the function that builds it. The active index changes through SetActive, not through a
 * load request.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Log.h"

namespace rv {

bool SceneManager::Register(std::string name, Builder builder) {
  if (BuildIndexOf(name) >= 0) {
    Log::Error("Scene '" + name + "' is registered twice; the second one is ignored");
    return false;
  }
  scenes_.push_back({std::move(name), std::move(builder)});
  return true;
}

int SceneManager::BuildIndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i].name == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

const std::string& SceneManager::NameAt(int buildIndex) const {
  // Returned by reference, so the empty name needs storage that outlives the call.
  static const std::string none;
  if (buildIndex < 0 || buildIndex >= SceneCount()) {
    return none;
  }
  return scenes_[static_cast<std::size_t>(buildIndex)].name;
}

const SceneManager::Builder* SceneManager::BuilderAt(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= SceneCount()) {
    return nullptr;
  }
  // Points into scenes_, so use it before the next Register, which may move the entries.
  return &scenes_[static_cast<std::size_t>(buildIndex)].builder;
}

bool SceneManager::LoadScene(std::string_view name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    Log::Error("Scene '" + std::string(name) +
               "' couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  request_ = index;
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= SceneCount()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  request_ = buildIndex;
  return true;
}

std::optional<int> SceneManager::TakeRequest() {
  // Copied before the reset, so a second call yields nullopt until LoadScene succeeds again.
  std::optional<int> r = request_;
  request_.reset();
  return r;
}

SceneManager::Scene SceneManager::GetActiveScene() const {
  if (active_ < 0) {
    return {};
  }
  return {NameAt(active_), active_};
}

}  // namespace rv
