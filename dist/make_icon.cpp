// Draws the game's desktop icon (a road running to a sunset horizon and a red car seen from behind)
// into PNGs at the sizes given, so no image file needs keeping in the tree:
//   make_icon OUT_DIR SIZE...   writes OUT_DIR/SIZExSIZE/rushvale.png for each SIZE
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Colour {
  float r, g, b, a;
};

Colour Mix(Colour x, Colour y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Inside a rectangle with rounded corners; all in units of the icon's side, y down.
bool InRoundedRect(float x, float y, float left, float top, float right, float bottom, float radius) {
  if (x < left || x > right || y < top || y > bottom) {
    return false;
  }
  const float cx = std::clamp(x, left + radius, right - radius);
  const float cy = std::clamp(y, top + radius, bottom - radius);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The road narrows from the bottom edge to a point on the horizon.
constexpr float kHorizon = 0.45f;
float RoadHalfWidth(float y) {
  return 0.46f * (y - kHorizon) / (1.0f - kHorizon);
}

Colour Sample(float x, float y) {
  const Colour none{0, 0, 0, 0};
  if (!InRoundedRect(x, y, 0.02f, 0.02f, 0.98f, 0.98f, 0.18f)) {
    return none;
  }
  // Car from behind: body, rear window, tail lights, wheels.
  if (InRoundedRect(x, y, 0.28f, 0.80f, 0.38f, 0.93f, 0.03f) ||
      InRoundedRect(x, y, 0.62f, 0.80f, 0.72f, 0.93f, 0.03f)) {
    return {0.08f, 0.08f, 0.09f, 1};
  }
  if (InRoundedRect(x, y, 0.36f, 0.60f, 0.64f, 0.72f, 0.05f)) {
    return InRoundedRect(x, y, 0.39f, 0.62f, 0.61f, 0.70f, 0.03f) ? Colour{0.16f, 0.22f, 0.32f, 1}
                                                                  : Colour{0.86f, 0.12f, 0.10f, 1};
  }
  if (InRoundedRect(x, y, 0.26f, 0.69f, 0.74f, 0.87f, 0.05f)) {
    if (InRoundedRect(x, y, 0.29f, 0.73f, 0.37f, 0.78f, 0.02f) ||
        InRoundedRect(x, y, 0.63f, 0.73f, 0.71f, 0.78f, 0.02f)) {
      return {1.0f, 0.78f, 0.25f, 1};
    }
    return {0.86f, 0.12f, 0.10f, 1};
  }
  if (y < kHorizon) {
    // Sunset sky with the sun sitting on the horizon.
    const float dx = x - 0.5f;
    const float dy = y - kHorizon;
    if (dx * dx + dy * dy < 0.15f * 0.15f) {
      return {1.0f, 0.85f, 0.35f, 1};
    }
    return Mix({0.18f, 0.16f, 0.42f, 1}, {0.96f, 0.52f, 0.24f, 1}, y / kHorizon);
  }
  const float half = RoadHalfWidth(y);
  const float fromCentre = std::fabs(x - 0.5f);
  if (fromCentre < half) {
    // Dashes down the middle, longer as they come nearer.
    const float depth = std::log(y - kHorizon + 0.02f);
    const bool dash = std::fmod(depth * 3.0f + 20.0f, 1.0f) < 0.5f;
    if (fromCentre < half * 0.06f && dash) {
      return {0.97f, 0.97f, 0.92f, 1};
    }
    if (fromCentre > half * 0.9f) {
      return {0.97f, 0.97f, 0.92f, 1};
    }
    return {0.30f, 0.31f, 0.34f, 1};
  }
  return Mix({0.20f, 0.45f, 0.22f, 1}, {0.12f, 0.32f, 0.15f, 1}, (y - kHorizon) / (1.0f - kHorizon));
}

bool Write(const std::filesystem::path& file, int size) {
  constexpr int kSub = 4;  // samples a side per pixel
  std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      std::array<float, 4> sum{};
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const float x =
              (static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSub) / static_cast<float>(size);
          const float y =
              (static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSub) / static_cast<float>(size);
          const Colour c = Sample(x, y);
          // Premultiplied while averaging, so the transparent corners do not darken the edge.
          sum[0] += c.r * c.a;
          sum[1] += c.g * c.a;
          sum[2] += c.b * c.a;
          sum[3] += c.a;
        }
      }
      unsigned char* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
      const float alpha = sum[3] / (kSub * kSub);
      for (int i = 0; i < 3; ++i) {
        const float straight = sum[3] > 0 ? sum[i] / sum[3] : 0.0f;
        out[i] = static_cast<unsigned char>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
      }
      out[3] = static_cast<unsigned char>(std::lround(alpha * 255.0f));
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  return stbi_write_png(file.c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icon OUT_DIR SIZE...\n");
    return 2;
  }
  const std::filesystem::path outDir = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string text = argv[i];
    int size = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (ec != std::errc() || end != text.data() + text.size() || size < 16 || size > 1024) {
      std::fprintf(stderr, "make_icon: '%s' is not a size from 16 to 1024\n", text.c_str());
      return 2;
    }
    // hicolor's folder names: "48x48".
    std::string folder = text;
    folder += 'x';
    folder += text;
    const std::filesystem::path file = outDir / folder / "rushvale.png";
    if (!Write(file, size)) {
      std::fprintf(stderr, "make_icon: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
