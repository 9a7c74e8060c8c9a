/*
 * Shared steps for the loading indicators: subclasses call TakeOwnParts once at start, then turn
 * or fill from their frame updates.
 */
#include "menus/LoadingIndicator.h"

#include <stdexcept>
#include <string>

#include "platform/core/Time.h"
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

void LoadingIndicator::StepFillAndWrap(float speed) const {
  Image& image = FilledImage();
  // A full image spends this frame only on resetting to 0. Otherwise, speed 0.5 over a 0.02 second
  // frame adds 0.01.
  if (image.FillAmount() == 1.0f) {
    image.SetFillAmount(0.0f);
  } else {
    image.SetFillAmount(image.FillAmount() + speed * Time::DeltaTime());
  }
}

}  // namespace rv::menus
