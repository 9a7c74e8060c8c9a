#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/NoticeLine.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/ShapePlacement.h"

namespace rv::content {

// The pieces every screen is laid out with, in the 1280x720 units of its canvas. Elements are pinned
// by a point of their parent, so a layout made at 1280x720 keeps its corners in the corners at 4K
// and in portrait.

constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kTopRight{1.0f, 1.0f};

/// The small banner (320 x 50) stands at the top right of every screen that asks for it; what a
/// screen puts in that corner starts this far down, so that the banner hides none of it.
constexpr float kTopBannerRoom = 56.0f;
constexpr glm::vec2 kLeft{0.0f, 0.5f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kRight{1.0f, 0.5f};
constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kBottomRight{1.0f, 0.0f};

/// "Field[i]": how objects that fill a list field are named, so scripts can reach each one.
std::string Indexed(const char* field, std::size_t i);
GameObject* Child(World& world, const std::string& name, GameObject* parent);
/// A white label on the interface layer.
Text* Label(World& world, const std::string& name, GameObject* parent, std::string text = {});
/// Pins `o` by the point `anchor` of its parent (also its own pivot, so `position` is the offset
/// from that corner or edge inwards) at a fixed size.
RectTransform* Place(GameObject* o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
RectTransform* Stretch(GameObject* o);
/// Where `o` stands on a phone held upright, pinned as Place pins it, with its text at `fontSize`
/// (0 keeps the size); every other shape keeps the placement and size it has now. The screens whose
/// canvas takes the portrait reference below lay themselves out again for it this way.
ShapePlacement* Upright(GameObject* o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size, int fontSize = 0);
/// Where `o` stands on a screen at least `fromAspect` times as wide as tall, pinned as Place pins it.
ShapePlacement* Wide(GameObject* o, float fromAspect, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
/// The reference a screen held upright is laid out for: as wide as a landscape screen is tall.
constexpr glm::vec2 kPortraitReference{720.0f, 1280.0f};
Text* Style(Text* t, int size, TextAnchor alignment = TextAnchor::MiddleCenter, bool bold = true);
/// A rounded backing plate that keeps labels readable; it lets presses through.
GameObject* Plate(World& world, const std::string& name, GameObject* parent, glm::vec2 anchor,
                  glm::vec2 position, glm::vec2 size, Color color = {0.05f, 0.07f, 0.12f, 0.62f});
Text* Caption(World& world, const std::string& name, GameObject* parent, std::string text, glm::vec2 anchor,
              glm::vec2 position, glm::vec2 size, int fontSize,
              TextAnchor alignment = TextAnchor::MiddleCenter);
/// A picture (a named sprite in a colour) that lets presses through to what lies under it, such as
/// the button it decorates.
GameObject* Picture(World& world, const std::string& name, GameObject* parent, const char* sprite,
                    Color color, glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
/// A blue rounded button whose click runs the public operation `operation` of `target`.
Button* ButtonFor(World& world, const std::string& name, GameObject* parent, Component& target,
                  const char* operation);
/// A button with its caption on a child ("NAMEText"), placed as Place places it.
Button* CaptionedButton(World& world, const std::string& name, GameObject* parent, Component& target,
                        const char* operation, std::string caption, glm::vec2 anchor, glm::vec2 position,
                        glm::vec2 size, int fontSize = 26);

/// The screen's one notice line, "Notice" (a dark plate with its text on "NoticeText"), hidden until
/// the returned component shows a text on it for 2 s.
NoticeLine* Notice(World& world, GameObject* canvas, glm::vec2 anchor, glm::vec2 position);

}  // namespace rv::content
