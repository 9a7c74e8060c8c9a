#include "menus/LoadingIndicator.h"

#include <stdexcept>
#include <string>

#include "platform/core/Transform.h"

namespace rv::menus {

void LoadingIndicator::TakeOwnParts() {
  rectComponent.Reset(GetComponent<RectTransform>());
  imageComp.Reset(GetComponent<Image>());
}

Image& LoadingIndicator::FilledImage() const {
  Image* image = imageComp.Get();
  if (image == nullptr) {
    throw std::runtime_error(std::string(TypeName()) + " has no image on its object");
  }
  return *image;
}

void LoadingIndicator::Turn(float degrees) {
  transform().Rotate(glm::vec3(0.0f, 0.0f, degrees), Space::Self);
}

}  // namespace rv::menus
