#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace rv::menus {

/// The loading screen of the first scene: a percentage counts up in real time while a spinner turns,
/// and after 8 real seconds the main menu loads. Until the privacy policy has been accepted once, the
/// announcement shows and game time stands still; it never holds the loading back.
class LoadingScreen : public Component {
  RV_COMPONENT_NAMED(LoadingScreen, "LoadingScript")

 public:
  /// Percent per real second: 100% after 8 seconds.
  static constexpr float kPercentPerSecond = 100.0f * 0.125f;
  static constexpr float kSpinnerDegreesPerSecond = 50.0f;
  static constexpr const char* kNextScene = "Menu";

  /// The loading screen; hidden when loading completes.
  Ref<GameObject> LoadingMenu;
  /// The percentage, such as "37%".
  Ref<Text> loadingPercent;
  Ref<GameObject> Spinner;
  /// The privacy-policy announcement.
  Ref<GameObject> anouncement;

  /// Progress from 0 to 100 (a long last frame may take it a little past 100).
  float LoadPercent() const { return loadpercent; }
  bool IsLoadingComplete() const { return isLoadingComplete; }

 protected:
  void Start() override;
  void Update() override;

 private:
  float loadpercent = 0.0f;
  bool isLoadingComplete = false;
  bool reportedMissing = false;
};

}  // namespace rv::menus
