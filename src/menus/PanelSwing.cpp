/*
 * Turns two panels between an edge-on and an open pose with tweens. Start sets both to the closed
 * pose, matching the two flags, which begin false. Opening and closing look the panel up first, so
 * an empty field is logged and leaves the flag as it was. The toggles choose a direction from the
 * flag alone, not from the panel's actual angle or visibility.
 */
#include "menus/PanelSwing.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

namespace rv::menus {
namespace {

/// The panel's transform, or nullptr (logged) when the scene left the field empty: a button wired to
/// a panel that is not there must not take the menu down.
Transform* PanelOf(const Ref<RectTransform>& field, const char* fieldName) {
  if (RectTransform* panel = field.Get()) {
    return &panel->transform();
  }
  Log::Error(std::string("SettingsPanelanim has no ") + fieldName);
  return nullptr;
}

}  // namespace

void PanelSwing::DescribeOperations(Ops<PanelSwing>& ops) {
  ops.Add("ToggleSettingsPanel", &PanelSwing::ToggleSettingsPanel);
  ops.Add("OpenSettingsPanel", &PanelSwing::OpenSettingsPanel);
  ops.Add("CloseSettingsPanel", &PanelSwing::CloseSettingsPanel);
  ops.Add("ToggleExitPanel", &PanelSwing::ToggleExitPanel);
  ops.Add("OpenExitPanel", &PanelSwing::OpenExitPanel);
  ops.Add("CloseExitPanel", &PanelSwing::CloseExitPanel);
}

void PanelSwing::Start() {
  // Whatever pose the scene left them in, both panels begin edge-on.
  if (RectTransform* panel = settingsPanel.Get()) {
    panel->transform().SetLocalEulerAngles(settingsClosedRotation);
  }
  if (RectTransform* panel = exitPanel.Get()) {
    panel->transform().SetLocalEulerAngles(exitClosedRotation);
  }
}

void PanelSwing::ToggleSettingsPanel() {
  if (isSettingsOpen) {
    CloseSettingsPanel();
  } else {
    OpenSettingsPanel();
  }
}

void PanelSwing::OpenSettingsPanel() {
  Transform* panel = PanelOf(settingsPanel, "settingsPanel");
  if (panel == nullptr) {
    return;
  }
  // A panel hidden while open still has its open pose; without this snap the tween would have no
  // angle to cover and no swing would show.
  panel->SetLocalEulerAngles(settingsClosedRotation);
  // With the default angles this is a quarter turn from 90 to 0 degrees in half a second; OutBack
  // runs a little past 0 before it settles.
  TweenLocalRotation(*panel, settingsOpenRotation, duration, RotateMode::Fast).SetEase(Ease::OutBack);
  // Set as the swing begins, not when it ends, so a toggle during the swing already closes the
  // panel.
  isSettingsOpen = true;
}

void PanelSwing::CloseSettingsPanel() {
  Transform* panel = PanelOf(settingsPanel, "settingsPanel");
  if (panel == nullptr) {
    return;
  }
  // There is no snap here: the swing starts from the angle the panel has now, and InBack first
  // moves it slightly away from the closed pose.
  TweenLocalRotation(*panel, settingsClosedRotation, duration, RotateMode::Fast).SetEase(Ease::InBack);
  isSettingsOpen = false;
}

void PanelSwing::ToggleExitPanel() {
  if (isExitOpen) {
    CloseExitPanel();
  } else {
    OpenExitPanel();
  }
}

// Works as OpenSettingsPanel does, with its own flag and angles, so the two panels can be open
// independently.
void PanelSwing::OpenExitPanel() {
  Transform* panel = PanelOf(exitPanel, "exitPanel");
  if (panel == nullptr) {
    return;
  }
  panel->SetLocalEulerAngles(exitClosedRotation);
  TweenLocalRotation(*panel, exitOpenRotation, duration, RotateMode::Fast).SetEase(Ease::OutBack);
  isExitOpen = true;
}

void PanelSwing::CloseExitPanel() {
  Transform* panel = PanelOf(exitPanel, "exitPanel");
  if (panel == nullptr) {
    return;
  }
  TweenLocalRotation(*panel, exitClosedRotation, duration, RotateMode::Fast).SetEase(Ease::InBack);
  isExitOpen = false;
}

}  // namespace rv::menus
