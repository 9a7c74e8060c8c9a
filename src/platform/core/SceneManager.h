#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class World;

/// The game's list of scenes, by name and by build position. A scene is a function that creates its
/// objects in a world; loading one is requested here and carried out by the engine at the end of the
/// frame.
class SceneManager {
 public:
  using Builder = std::function<void(World&)>;

  struct Scene {
    std::string name;
    int buildIndex = -1;
    bool IsValid() const { return buildIndex >= 0; }
  };

  /// Appends a scene at the next build position; a name already registered is refused (logged).
  bool Register(std::string name, Builder builder);
  int SceneCount() const { return static_cast<int>(scenes_.size()); }
  /// -1 when there is no scene of that name.
  int BuildIndexOf(std::string_view name) const;
  const std::string& NameAt(int buildIndex) const;
  const Builder* BuilderAt(int buildIndex) const;

  /// Asks for the scene to be loaded at the end of this frame. An unknown name or position is logged
  /// and ignored, so the current scene goes on. A later request in the same frame replaces an earlier.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  std::optional<int> TakeRequest();
  bool HasRequest() const { return request_.has_value(); }

  /// The scene now running; invalid before the first load.
  Scene GetActiveScene() const;
  void SetActive(int buildIndex) { active_ = buildIndex; }

 private:
  struct Entry {
    std::string name;
    Builder builder;
  };
  std::vector<Entry> scenes_;
  std::optional<int> request_;
  int active_ = -1;
};

}  // namespace rv
