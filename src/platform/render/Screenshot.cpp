#include "platform/render/Screenshot.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstddef>

namespace rv {

namespace {

void SetError(std::string* error, std::string text) {
  if (error != nullptr) {
    *error = std::move(text);
  }
}

}  // namespace

std::vector<std::uint8_t> Screenshot::ReadPixels(int width, int height) {
  if (width <= 0 || height <= 0) {
    return {};
  }
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
  // Errors left by earlier calls must not be taken for this read's (GL keeps a few flags at most).
  for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR) {
    return {};
  }
  // GL counts rows from the bottom; images from the top.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(
        pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(top)),
        pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(top + 1)),
        pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<std::size_t>(bottom)));
  }
  return pixels;
}

bool Screenshot::SavePng(const std::string& path, int width, int height, std::string* error) {
  std::vector<std::uint8_t> pixels = ReadPixels(width, height);
  if (pixels.empty()) {
    SetError(error, "cannot read the frame's pixels (" + std::to_string(width) + "x" +
                        std::to_string(height) + ") for " + path);
    return false;
  }
  // The screen is opaque; what blending left in the alpha channel is not part of the picture.
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    pixels[i] = 255;
  }
  return WritePng(path, width, height, pixels, error);
}

bool Screenshot::WritePng(const std::string& path, int width, int height,
                          const std::vector<std::uint8_t>& rgba, std::string* error) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    SetError(error, "cannot write " + path + ": the pixels do not make a " + std::to_string(width) + "x" +
                        std::to_string(height) + " RGBA image");
    return false;
  }
  if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
    SetError(error, "cannot write the PNG file " + path);
    return false;
  }
  return true;
}

}  // namespace rv
