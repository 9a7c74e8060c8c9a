#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"

namespace rv::menus {

/// Swings the settings panel and the exit panel open and shut about their vertical axis. Both start
/// edge-on (invisible); opening snaps to the closed pose and swings out with a slight overshoot,
/// closing pulls back a little and swings shut. It remembers only which way each panel last went;
/// showing and hiding the panels is the main menu's business.
class PanelSwing : public Component {
  RV_COMPONENT_NAMED(PanelSwing, "SettingsPanelanim")

 public:
  static void DescribeOperations(Ops<PanelSwing>& ops);

  // Settings Panel
  Ref<RectTransform> settingsPanel;
  glm::vec3 settingsOpenRotation{0.0f, 0.0f, 0.0f};
  /// Edge-on.
  glm::vec3 settingsClosedRotation{0.0f, 90.0f, 0.0f};

  // Exit Panel
  Ref<RectTransform> exitPanel;
  glm::vec3 exitOpenRotation{0.0f, 0.0f, 0.0f};
  glm::vec3 exitClosedRotation{0.0f, 90.0f, 0.0f};

  // Animation Settings
  /// Seconds of game time of every swing.
  float duration = 0.5f;

  void ToggleSettingsPanel();
  void OpenSettingsPanel();
  void CloseSettingsPanel();
  void ToggleExitPanel();
  void OpenExitPanel();
  void CloseExitPanel();

  bool IsSettingsOpen() const { return isSettingsOpen; }
  bool IsExitOpen() const { return isExitOpen; }

 protected:
  void Start() override;

 private:
  bool isSettingsOpen = false;
  bool isExitOpen = false;
};

}  // namespace rv::menus
