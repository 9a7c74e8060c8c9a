#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rv {

/// The pixels of the frame being drawn, read back from the current context. Call before the window
/// swaps its buffers: after the swap the back buffer holds nothing defined.
class Screenshot {
 public:
  /// `width` x `height` RGBA pixels from the bottom-left corner of the current read framebuffer,
  /// returned top row first (as images are stored); empty when the size is not positive or GL
  /// reported an error.
  static std::vector<std::uint8_t> ReadPixels(int width, int height);

  /// Reads the frame and writes it to `path` as an opaque PNG. False, with `error` set, when nothing
  /// could be read or the file could not be written.
  static bool SavePng(const std::string& path, int width, int height, std::string* error);

  /// Writes top-row-first RGBA pixels to `path` as a PNG. False, with `error` set, when the pixels
  /// do not match the size or the file could not be written.
  static bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
                       std::string* error);
};

}  // namespace rv
