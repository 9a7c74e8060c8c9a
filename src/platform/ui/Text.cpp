/*
 * Finds a label through a search that includes inactive objects.
 */
#include "platform/ui/Text.h"

namespace rv {

Text* Text::FindOn(const GameObject& object) {
  return object.GetComponentInChildren<Text>(true);
}

}  // namespace rv
