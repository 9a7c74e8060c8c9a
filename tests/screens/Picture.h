#pragma once
// Pictures the game wrote, read back for the screen tests.
#include <stb/stb_image.h>

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace rv::app::test {

// A PNG as the game wrote it: rows top first, RGB.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  glm::vec3 At(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f};
  }
  // Share of the pixels of a box (x, y from the top-left corner) that `test` accepts.
  template <class F>
  float Share(int x0, int y0, int x1, int y1, F test) const {
    int hits = 0;
    int all = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        hits += test(At(x, y)) ? 1 : 0;
        ++all;
      }
    }
    return all > 0 ? static_cast<float>(hits) / static_cast<float>(all) : 0.0f;
  }
  float MeanBrightness(int x0, int y0, int x1, int y1) const {
    double sum = 0.0;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const glm::vec3 c = At(x, y);
        sum += (c.r + c.g + c.b) / 3.0f;
        ++n;
      }
    }
    return n > 0 ? static_cast<float>(sum / n) : 0.0f;
  }
  // How many of 4096 colour boxes (4 bits a channel) the picture uses: a blank or single-colour
  // frame uses one or two.
  int Colours() const {
    std::vector<bool> seen(4096, false);
    int count = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
      const int key = (rgb[i] >> 4) << 8 | (rgb[i + 1] >> 4) << 4 | (rgb[i + 2] >> 4);
      if (!seen[static_cast<std::size_t>(key)]) {
        seen[static_cast<std::size_t>(key)] = true;
        ++count;
      }
    }
    return count;
  }
};

inline Picture Load(const std::string& path) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
  if (data != nullptr) {
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    stbi_image_free(data);
  }
  return p;
}

}  // namespace rv::app::test
