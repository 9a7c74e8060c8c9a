#pragma once

#include <string>

#include "platform/core/Color.h"
#include "platform/core/Component.h"

namespace rv {

/// How an image covers its rectangle: whole, or only up to its fill amount (bars, spinner arcs).
enum class ImageType { Simple, Filled };
/// Which way a filled image fills: along x from the left, along y from the bottom, or clockwise
/// round its centre from the top.
enum class FillMethod { Horizontal, Vertical, Radial360 };

/// A picture on the screen: a sprite by name, tinted by a colour. Switching the component off
/// (SetEnabled) hides it without touching its object.
class Image : public Component {
  RV_COMPONENT(Image)

 public:
  /// Name of the sprite asset; empty draws a plain rectangle of `color`.
  std::string sprite;
  Color color = Color::White();
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Turned by this many degrees about its centre (the steering wheel, the tilt indicator).
  float rotation = 0.0f;
  /// Whether a pointer press stops at this image (a panel behind buttons) or passes through it to
  /// what lies below (a decoration, a hint over the driving controls).
  bool raycastTarget = true;

  /// Share of a filled image that shows, from 0 (nothing) to 1 (all).
  float FillAmount() const { return fillAmount_; }
  /// Clamped to 0..1, so that a bar that keeps adding to it stops at exactly 1 (the loading bars
  /// start over when they read 1). A value that is not a number is refused (logged).
  void SetFillAmount(float amount);

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace rv
