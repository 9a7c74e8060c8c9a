#include "platform/render/GraphicsQuality.h"

namespace rv {

GraphicsQuality GraphicsQuality::For(Preset preset) {
  GraphicsQuality q;
  q.preset = preset;
  switch (preset) {
    case Preset::Low:
      // Half the pixels each way is a quarter of the fill, which is what a software rasteriser or a
      // small phone GPU pays for; the flat-shaded scene hides the softness well.
      q.resolutionScale = 0.5f;
      q.shadows = false;
      q.effects = false;
      q.sceneryShares = 1;
      break;
    case Preset::Medium:
      // Full size: a view drawn at three quarters and blended up costs a software rasteriser more
      // than the quarter of the pixels it saves.
      q.resolutionScale = 1.0f;
      q.shadows = true;
      q.effects = true;
      q.sceneryShares = 2;
      break;
    case Preset::High:
      break;
  }
  return q;
}

std::optional<GraphicsQuality::Preset> GraphicsQuality::Parse(std::string_view name) {
  for (Preset p : {Preset::Low, Preset::Medium, Preset::High}) {
    if (name == Name(p)) {
      return p;
    }
  }
  return std::nullopt;
}

const char* GraphicsQuality::Name(Preset preset) {
  switch (preset) {
    case Preset::Low:
      return "low";
    case Preset::Medium:
      return "medium";
    case Preset::High:
      return "high";
  }
  return "high";
}

bool GraphicsQuality::Draws(RenderDetail detail) const {
  switch (detail) {
    case RenderDetail::Essential:
      return true;
    case RenderDetail::Shadow:
      return shadows;
    case RenderDetail::Effect:
      return effects;
    case RenderDetail::SceneryLow:
      return sceneryShares >= 1;
    case RenderDetail::SceneryMedium:
      return sceneryShares >= 2;
    case RenderDetail::SceneryHigh:
      return sceneryShares >= 3;
  }
  return true;
}

RenderDetail GraphicsQuality::SceneryShareOf(std::size_t index) {
  switch (index % 3) {
    case 0:
      return RenderDetail::SceneryLow;
    case 1:
      return RenderDetail::SceneryMedium;
    default:
      return RenderDetail::SceneryHigh;
  }
}

}  // namespace rv
