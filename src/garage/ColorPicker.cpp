#include "garage/ColorPicker.h"

#include "garage/GenericPaintable.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/prefs/PlayerPrefs.h"
#include "progress/ProgressKeys.h"

namespace rv::garage {

void ColorPicker::DescribeOperations(Ops<ColorPicker>& ops) {
  ops.Add("OnClick", &ColorPicker::OnClick);
  ops.Add("LoadSavedColor", &ColorPicker::LoadSavedColor);
  ops.Add("ResetSavedColor", &ColorPicker::ResetSavedColor);
}

void ColorPicker::Start() {
  LoadSavedColor();
}

void ColorPicker::Update() {
  GameObject* mark = marker.Get();
  if (mark == nullptr) {
    return;
  }
  bool chosen = false;
  const GenericPaintable* paintable = FindActivePaintable();
  const auto entry = colorMap.find(_pickedColor);
  if (paintable != nullptr && entry != colorMap.end()) {
    const auto keys = progress::ColorKeys(paintable->GetCarID());
    // The saved channels are the very floats this button wrote, so they compare exactly.
    chosen = keys[0].Exists() && keys[1].Exists() && keys[2].Exists() && keys[0].Get() == entry->second.r &&
             keys[1].Get() == entry->second.g && keys[2].Get() == entry->second.b;
  }
  if (mark->ActiveSelf() != chosen) {
    mark->SetActive(chosen);
  }
}

GenericPaintable* ColorPicker::FindActivePaintable() const {
  // In the garage only the car on display is active, so the first active body is the one meant.
  return world().FindObjectOfType<GenericPaintable>();
}

void ColorPicker::OnClick() {
  GenericPaintable* paintable = FindActivePaintable();
  const auto entry = colorMap.find(_pickedColor);
  if (paintable == nullptr || entry == colorMap.end()) {
    Log::Warning("No paintable car selected.");
    return;
  }
  static_cast<IPaintable*>(paintable)->Paint(entry->second);
  // Saved even when the body could not show it (no renderer, index outside its materials), so the
  // choice is not lost on a body that is set up wrongly.
  SaveSelectedColor(entry->second);
}

void ColorPicker::SaveSelectedColor(const Color& color) {
  GenericPaintable* paintable = FindActivePaintable();
  if (paintable == nullptr) {
    Log::Error("No GenericPaintable found when trying to save color.");
    return;
  }
  const auto keys = progress::ColorKeys(paintable->GetCarID());
  keys[0].Set(color.r);
  keys[1].Set(color.g);
  keys[2].Set(color.b);
  PlayerPrefs::Save();
}

void ColorPicker::LoadSavedColor() {
  GenericPaintable* paintable = FindActivePaintable();
  if (paintable == nullptr) {
    return;
  }
  const auto keys = progress::ColorKeys(paintable->GetCarID());
  if (!keys[0].Exists() || !keys[1].Exists() || !keys[2].Exists()) {
    return;
  }
  paintable->Paint({keys[0].Get(), keys[1].Get(), keys[2].Get(), 1.0f});
}

void ColorPicker::ResetSavedColor() {
  progress::kCarColorR.Delete();
  progress::kCarColorG.Delete();
  progress::kCarColorB.Delete();
}

}  // namespace rv::garage
