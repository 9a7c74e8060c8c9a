/*
 * Creates and places the interface objects that screens are composed of. Child makes the bare
 * object, Label and Place add text and a pinned rectangle, and the larger pieces (Plate, Caption,
 * Picture, the buttons and Notice) are built from these. Upright and Wide come last for an
 * element, because they record its present placement as the landscape one before adding another
 * for a different screen shape.
 */
#include "content/ScreenLayout.h"

#include <utility>

#include "platform/core/Layers.h"
#include "platform/ui/Image.h"

namespace rv::content {

std::string Indexed(const char* field, std::size_t i) {
  return std::string(field) + "[" + std::to_string(i) + "]";
}

// A null parent makes an object with no parent transform.
GameObject* Child(World& world, const std::string& name, GameObject* parent) {
  return world.CreateObject(name, parent != nullptr ? &parent->transform() : nullptr);
}

Text* Label(World& world, const std::string& name, GameObject* parent, std::string text) {
  GameObject* o = Child(world, name, parent);
  o->SetLayer(Layers::kUI);
  Text* t = o->AddComponent<Text>();
  t->text = std::move(text);
  t->color = Color::White();
  return t;
}

// One point serves as both anchors and the pivot, so the rectangle does not stretch with its
// parent and sizeDelta is its real size. With anchor {1, 1} and position {-40, -20}, the element's
// top right corner lies 40 left of and 20 below its parent's. An existing RectTransform is reused,
// so an element can be placed again.
RectTransform* Place(GameObject* o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  auto* rect = o->GetComponent<RectTransform>();
  if (rect == nullptr) {
    rect = o->AddComponent<RectTransform>();
  }
  rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return rect;
}

RectTransform* Stretch(GameObject* o) {
  auto* rect = o->GetComponent<RectTransform>();
  if (rect == nullptr) {
    rect = o->AddComponent<RectTransform>();
  }
  rect->StretchToParent();
  return rect;
}

namespace {

// The element's placement component, made with its present placement as the landscape one.
ShapePlacement* PlacementOf(GameObject* o) {
  // A second call finds the component already there and leaves its landscape placement alone, so
  // Upright and Wide can both be used on one element in either order. A later Place or Style does
  // not reach the stored landscape values.
  if (auto* placement = o->GetComponent<ShapePlacement>()) {
    return placement;
  }
  // Read before the component is added: enabled, it lays the element out at once.
  const RectTransform* rect = o->GetComponent<RectTransform>();
  if (rect == nullptr) {
    rect = o->AddComponent<RectTransform>();
  }
  ShapePlacement::Placement landscape{rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition,
                                      rect->sizeDelta, 0};
  // An element without a Text on its own object keeps font size 0.
  if (const Text* text = o->GetComponent<Text>()) {
    landscape.fontSize = text->fontSize;
  }
  auto* placement = o->AddComponent<ShapePlacement>();
  placement->landscape = landscape;
  // Both other shapes start as copies of the landscape one, so setting only one of them leaves the
  // element unmoved in the other.
  placement->upright = landscape;
  placement->wide = landscape;
  return placement;
}

}  // namespace

ShapePlacement* Upright(GameObject* o, glm::vec2 anchor, glm::vec2 position, glm::vec2 size, int fontSize) {
  ShapePlacement* placement = PlacementOf(o);
  placement->upright = {anchor, anchor, anchor, position, size,
                        fontSize > 0 ? fontSize : placement->landscape.fontSize};
  // Adding the component has already laid the element out with the copied values, so the new
  // placement has to be applied again.
  placement->ApplyToScreen();
  return placement;
}

ShapePlacement* Wide(GameObject* o, float fromAspect, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  ShapePlacement* placement = PlacementOf(o);
  placement->wideFrom = fromAspect;
  // The text keeps its landscape size here; only the rectangle changes.
  placement->wide = {anchor, anchor, anchor, position, size, placement->landscape.fontSize};
  placement->ApplyToScreen();
  return placement;
}

Text* Style(Text* t, int size, TextAnchor alignment, bool bold) {
  t->fontSize = size;
  t->alignment = alignment;
  t->bold = bold;
  t->shadow = true;
  return t;
}

GameObject* Plate(World& world, const std::string& name, GameObject* parent, glm::vec2 anchor,
                  glm::vec2 position, glm::vec2 size, Color color) {
  GameObject* o = Child(world, name, parent);
  o->SetLayer(Layers::kUI);
  Place(o, anchor, position, size);
  auto* image = o->AddComponent<Image>();
  image->sprite = "rounded";
  image->color = color;
  image->raycastTarget = false;
  return o;
}

Text* Caption(World& world, const std::string& name, GameObject* parent, std::string text, glm::vec2 anchor,
              glm::vec2 position, glm::vec2 size, int fontSize, TextAnchor alignment) {
  Text* t = Style(Label(world, name, parent, std::move(text)), fontSize, alignment);
  Place(&t->gameObject(), anchor, position, size);
  return t;
}

GameObject* Picture(World& world, const std::string& name, GameObject* parent, const char* sprite,
                    Color color, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  GameObject* o = Child(world, name, parent);
  o->SetLayer(Layers::kUI);
  Place(o, anchor, position, size);
  auto* image = o->AddComponent<Image>();
  image->sprite = sprite;
  image->color = color;
  image->raycastTarget = false;
  return o;
}

Button* ButtonFor(World& world, const std::string& name, GameObject* parent, Component& target,
                  const char* operation) {
  // The button gets no rectangle values here: the caller places it, as CaptionedButton does.
  GameObject* o = Child(world, name, parent);
  o->SetLayer(Layers::kUI);
  auto* image = o->AddComponent<Image>();
  image->sprite = "rounded";
  image->color = {0.16f, 0.42f, 0.86f, 0.92f};
  Button* b = o->AddComponent<Button>();
  b->onClick.AddListener(target, operation);
  return b;
}

Button* CaptionedButton(World& world, const std::string& name, GameObject* parent, Component& target,
                        const char* operation, std::string caption, glm::vec2 anchor, glm::vec2 position,
                        glm::vec2 size, int fontSize) {
  Button* b = ButtonFor(world, name, parent, target, operation);
  Place(&b->gameObject(), anchor, position, size);
  // The caption is a child stretched over the whole button, so it stays centred whatever size the
  // button is given.
  Text* t = Style(Label(world, name + "Text", &b->gameObject(), std::move(caption)), fontSize);
  Stretch(&t->gameObject());
  return b;
}

NoticeLine* Notice(World& world, GameObject* canvas, glm::vec2 anchor, glm::vec2 position) {
  GameObject* line =
      Plate(world, "Notice", canvas, anchor, position, {640.0f, 60.0f}, {0.1f, 0.05f, 0.05f, 0.94f});
  // The text is 20 narrower and 4 lower than its plate, which leaves a margin of 10 at each side
  // and 2 above and below.
  Caption(world, "NoticeText", line, "", kCentre, {0.0f, 0.0f}, {620.0f, 56.0f}, 28)->color = {1.0f, 0.86f,
                                                                                               0.3f, 1.0f};
  line->SetActive(false);
  // The component sits on an object of its own, not on the plate, so hiding the plate does not
  // deactivate the component that has to show it again.
  auto* notice = world.CreateObject("NoticeLine")->AddComponent<NoticeLine>();
  notice->line = line;
  return notice;
}

}  // namespace rv::content
