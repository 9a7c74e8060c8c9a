/*
 * Filters, rounds and writes each interface element during a single layout walk, so the output
 * order is the visiting order.
 */
#include "app/UiElements.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"

namespace rv::app {

void WriteUiElements(Engine& engine, std::ostream& out) {
  using nlohmann::ordered_json;
  const InputState& input = engine.input();
  // Dividing as double keeps the JSON short: 12.34f becomes 12.3, where a float result would print
  // as 12.300000190734863.
  auto tenth = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; };
  UiLayout::Visit(engine.world(), input.ScreenWidth(), input.ScreenHeight(), [&](const UiLayout::Element& e) {
    const Image* image = e.object->GetComponent<Image>();
    const Text* text = e.object->GetComponent<Text>();
    const bool drawsImage = image != nullptr && image->Enabled();
    const bool drawsText = text != nullptr && text->Enabled() && !text->text.empty();
    // An element with neither an enabled image nor enabled, non-empty text is left out, even if it
    // has a clickable button.
    if (!drawsImage && !drawsText) {
      return;
    }
    const RectTransform::Rect r = e.Bounds();
    const Button* button = e.object->GetComponent<Button>();
    ordered_json j;
    j["name"] = e.object->Name();
    j["x"] = tenth(r.x);
    j["y"] = tenth(r.y);
    j["width"] = tenth(r.width);
    j["height"] = tenth(r.height);
    j["presses"] = button != nullptr && button->IsClickable();
    // Image-only elements have no "text" key at all, so readers must not assume it.
    if (drawsText) {
      j["text"] = text->text;
    }
    // Invalid UTF-8 in a name must not end the run; it is replaced in the output.
    out << j.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << '\n';
  });
  // Flushed once, after the last element.
  out << std::flush;
}

}  // namespace rv::app
