/*
 * Packs a list of replay frames into bytes by writing only what differs from the frame before, and
 * rebuilds the list from them. Encode and Decode both start from a default ReplayFrame and carry
 * the last frame along, so the bytes can only be read from the start. Each entry begins with a
 * varint token: odd counts repeated frames, even holds a mask of changed parts, whose values
 * follow. Those values carry no tags, so both functions must take the parts in the same order. A
 * failed read in Reader makes its later reads fail too.
 */
#include "platform/replay/ReplayCodec.h"

#include <cmath>
#include <cstring>

namespace rv {

namespace {

// One bit per part of a frame, the ones that change most often lowest, so that a frame's mask with
// its run flag fits in one byte.
constexpr std::uint32_t kCheck = 1U << 0;
constexpr std::uint32_t kSeconds = 1U << 1;
constexpr std::uint32_t kHeld = 1U << 2;
constexpr std::uint32_t kDown = 1U << 3;
constexpr std::uint32_t kUp = 1U << 4;
constexpr std::uint32_t kTilt = 1U << 5;
// Bits below this one make a mask of at most 63, and 63 << 1 = 126 fits one varint byte. With this
// bit the token is at least 64 << 1 = 128 and takes two or more.
constexpr std::uint32_t kTouches = 1U << 6;
constexpr std::uint32_t kMouse = 1U << 7;
constexpr std::uint32_t kMouseButtons = 1U << 8;
constexpr std::uint32_t kScroll = 1U << 9;
constexpr std::uint32_t kAxes = 1U << 10;
constexpr std::uint32_t kPadButtons = 1U << 11;
constexpr std::uint32_t kScreen = 1U << 12;
constexpr std::uint32_t kWithheld = 1U << 13;
constexpr std::uint32_t kMarks = 1U << 14;
constexpr std::uint32_t kFocus = 1U << 15;
// Decode refuses a mask with a bit outside this set, so a new channel must widen it as well as be
// handled in Changes, Encode and Decode.
constexpr std::uint32_t kAllChannels = (1U << 16) - 1;

// More fingers than any screen reports: a count beyond it is a damaged file.
constexpr std::uint64_t kMaxTouches = 64;

// Puts the sign in the lowest bit, so that small negative numbers make short varints too: 0, -1,
// 1, -2 become 0, 1, 2, 3. The right shift gives all ones for a negative value, which inverts the
// other bits.
std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// Undoes ZigZag: 3 gives 1 ^ -1 = -2.
std::int64_t UnZigZag(std::uint64_t v) {
  return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

// A frame time kept as whole microseconds when that gives back exactly the same double.
bool Micros(double seconds, std::int64_t& micros) {
  // The upper limit keeps the result at 1e12 or less, well inside what both the integer and a
  // double hold exactly.
  if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 1e6) {
    return false;
  }
  // Set even when the test below then fails, so a caller must not use `micros` after false.
  micros = std::llround(seconds * 1e6);
  // 0.25 gives 250000 and passes. 1.0 / 60 rounds to 16667, but 16667 / 1e6 is a different double,
  // so it fails and has to be stored in full.
  return static_cast<double>(micros) / 1e6 == seconds;
}

// Compares bits rather than using ==, so a NaN that stays the same is no change, while going from
// 0.0 to -0.0 is one.
bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
template <std::size_t N>
bool SameBits(const std::array<float, N>& a, const std::array<float, N>& b) {
  return std::memcmp(a.data(), b.data(), sizeof(float) * N) == 0;
}
// Order counts: the same touches listed in another order are a change.
bool SameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].fingerId != b[i].fingerId || a[i].phase != b[i].phase ||
        std::memcmp(&a[i].position, &b[i].position, sizeof(glm::vec2)) != 0 ||
        std::memcmp(&a[i].deltaPosition, &b[i].deltaPosition, sizeof(glm::vec2)) != 0) {
      return false;
    }
  }
  return true;
}

// Lays the held, down and up flags end to end, so one flip list covers all three: index N + i is
// button i's down flag. Decode splits the array by the same layout.
template <std::size_t N>
std::array<bool, 3 * N> MouseBits(const InputFrame& f) {
  std::array<bool, 3 * N> bits{};
  for (std::size_t i = 0; i < N; ++i) {
    bits[i] = f.mouseHeld[i];
    bits[N + i] = f.mouseDown[i];
    bits[2 * N + i] = f.mouseUp[i];
  }
  return bits;
}

// A result of 0 makes Encode count the frame as a repeat of the one before, so a field not
// compared here would be lost without notice.
std::uint32_t Changes(const ReplayFrame& was, const ReplayFrame& now) {
  const InputFrame& a = was.input;
  const InputFrame& b = now.input;
  std::uint32_t mask = 0;
  mask |= SameBits(was.realSeconds, now.realSeconds) ? 0U : kSeconds;
  mask |= a.held == b.held ? 0U : kHeld;
  mask |= a.down == b.down ? 0U : kDown;
  mask |= a.up == b.up ? 0U : kUp;
  mask |= SameTouches(a.touches, b.touches) ? 0U : kTouches;
  mask |= std::memcmp(&a.acceleration, &b.acceleration, sizeof(glm::vec3)) == 0 ? 0U : kTilt;
  mask |= std::memcmp(&a.mousePosition, &b.mousePosition, sizeof(glm::vec2)) == 0 ? 0U : kMouse;
  mask |= MouseBits<kMouseButtonCount>(a) == MouseBits<kMouseButtonCount>(b) ? 0U : kMouseButtons;
  mask |= SameBits(a.scroll, b.scroll) ? 0U : kScroll;
  mask |= SameBits(a.axes, b.axes) ? 0U : kAxes;
  mask |= a.buttons == b.buttons ? 0U : kPadButtons;
  mask |= a.screenWidth == b.screenWidth && a.screenHeight == b.screenHeight ? 0U : kScreen;
  mask |= a.withheld == b.withheld ? 0U : kWithheld;
  mask |= a.focused == b.focused ? 0U : kFocus;
  mask |= was.marks == now.marks ? 0U : kMarks;
  mask |= was.check == now.check ? 0U : kCheck;
  return mask;
}

// A set of flags as the indices that differ from the frame before.
template <std::size_t N>
void PutFlips(std::string& out, const std::array<bool, N>& was, const std::array<bool, N>& now) {
  // Collected first because the count is written ahead of the indices.
  std::vector<std::size_t> flips;
  for (std::size_t i = 0; i < N; ++i) {
    if (was[i] != now[i]) {
      flips.push_back(i);
    }
  }
  ReplayCodec::PutVarint(out, flips.size());
  for (std::size_t i : flips) {
    ReplayCodec::PutVarint(out, i);
  }
}

// `flags` must come in holding the previous frame's values, since each index read inverts one of
// them. After false it may be partly changed.
template <std::size_t N>
bool ReadFlips(ReplayCodec::Reader& in, std::array<bool, N>& flags) {
  std::uint64_t count = 0;
  // A list from PutFlips names each index at most once, so more than N cannot be right; the limit
  // also bounds the loop.
  if (!in.Varint(count) || count > N) {
    return false;
  }
  for (std::uint64_t k = 0; k < count; ++k) {
    std::uint64_t i = 0;
    if (!in.Varint(i) || i >= N) {
      return false;
    }
    flags[i] = !flags[i];
  }
  return true;
}

}  // namespace

// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02. Zero still takes one byte.
void ReplayCodec::PutVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// Shifts put the low byte first whatever the machine's own byte order, so U32 reads the same value
// anywhere.
void ReplayCodec::PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

void ReplayCodec::PutFloat(std::string& out, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

// The low half goes first, and Double reads the halves in that order.
void ReplayCodec::PutDouble(std::string& out, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutU32(out, static_cast<std::uint32_t>(bits));
  PutU32(out, static_cast<std::uint32_t>(bits >> 32));
}

bool ReplayCodec::Reader::Byte(std::uint8_t& value) {
  // The failure sticks, so a chain of reads can be checked once at its end.
  if (failed_ || at_ >= bytes_.size()) {
    failed_ = true;
    return false;
  }
  value = static_cast<std::uint8_t>(bytes_[at_++]);
  return true;
}

bool ReplayCodec::Reader::Varint(std::uint64_t& value) {
  value = 0;
  // Ten groups of seven bits cover 64. A tenth byte that still announces another is a failure
  // rather than an endless number.
  for (int shift = 0; shift < 64; shift += 7) {
    std::uint8_t b = 0;
    if (!Byte(b)) {
      return false;
    }
    value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) {
      return true;
    }
  }
  failed_ = true;
  return false;
}

bool ReplayCodec::Reader::U32(std::uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint8_t b = 0;
    if (!Byte(b)) {
      return false;
    }
    value |= static_cast<std::uint32_t>(b) << (8 * i);
  }
  return true;
}

bool ReplayCodec::Reader::Float(float& value) {
  std::uint32_t bits = 0;
  if (!U32(bits)) {
    return false;
  }
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool ReplayCodec::Reader::Double(double& value) {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  if (!U32(low) || !U32(high)) {
    return false;
  }
  const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool ReplayCodec::Reader::Bytes(std::size_t count, std::string_view& out) {
  // Comparing with what is left avoids the overflow that adding a huge `count` to the position
  // could cause.
  if (failed_ || count > Left()) {
    failed_ = true;
    return false;
  }
  out = bytes_.substr(at_, count);
  at_ += count;
  return true;
}

// Frames equal to a default ReplayFrame at the start simply become a run, as there is no special
// first frame.
std::string ReplayCodec::Encode(const std::vector<ReplayFrame>& frames) {
  std::string out;
  ReplayFrame previous;
  std::uint64_t run = 0;
  auto flushRun = [&] {
    if (run > 0) {
      // The low bit marks a run: three repeated frames give (3 << 1) | 1 = 7.
      PutVarint(out, (run << 1) | 1U);
      run = 0;
    }
  };
  for (const ReplayFrame& f : frames) {
    const std::uint32_t mask = Changes(previous, f);
    if (mask == 0) {
      ++run;
      continue;
    }
    // The waiting repeats belong before this frame, so their token has to be written first.
    flushRun();
    // The low bit stays 0 here: a change of kHeld alone gives 4 << 1 = 8. The parts below follow
    // in the order Decode reads them, which is not bit order: touches precede tilt.
    PutVarint(out, static_cast<std::uint64_t>(mask) << 1);
    const InputFrame& a = previous.input;
    const InputFrame& b = f.input;
    if ((mask & kSeconds) != 0) {
      std::int64_t now = 0;
      std::int64_t was = 0;
      if (Micros(f.realSeconds, now)) {
        // A failed Micros can leave a rounded value in `was`. Both sides use 0 instead, so that
        // the difference has the same base in each.
        if (!Micros(previous.realSeconds, was)) {
          was = 0;
        }
        // The low bit is 0 for a difference: from 16667 to 16700 is 33, ZigZag makes it 66 and the
        // shift 132, two bytes.
        PutVarint(out, ZigZag(now - was) << 1);
      } else {
        // A lone 1 announces the full double, nine bytes in all.
        PutVarint(out, 1);
        PutDouble(out, f.realSeconds);
      }
    }
    if ((mask & kHeld) != 0) {
      PutFlips(out, a.held, b.held);
    }
    if ((mask & kDown) != 0) {
      PutFlips(out, a.down, b.down);
    }
    if ((mask & kUp) != 0) {
      PutFlips(out, a.up, b.up);
    }
    if ((mask & kTouches) != 0) {
      // Touches are written whole rather than as differences, and a count of 0 records that the
      // last finger has gone.
      PutVarint(out, b.touches.size());
      for (const Touch& t : b.touches) {
        PutVarint(out, ZigZag(t.fingerId));
        PutFloat(out, t.position.x);
        PutFloat(out, t.position.y);
        PutFloat(out, t.deltaPosition.x);
        PutFloat(out, t.deltaPosition.y);
        out.push_back(static_cast<char>(t.phase));
      }
    }
    if ((mask & kTilt) != 0) {
      PutFloat(out, b.acceleration.x);
      PutFloat(out, b.acceleration.y);
      PutFloat(out, b.acceleration.z);
    }
    if ((mask & kMouse) != 0) {
      PutFloat(out, b.mousePosition.x);
      PutFloat(out, b.mousePosition.y);
    }
    if ((mask & kMouseButtons) != 0) {
      PutFlips(out, MouseBits<kMouseButtonCount>(a), MouseBits<kMouseButtonCount>(b));
    }
    if ((mask & kScroll) != 0) {
      PutFloat(out, b.scroll);
    }
    if ((mask & kAxes) != 0) {
      // One changed axis writes them all, with no count, so the array's size is part of the
      // format.
      for (float v : b.axes) {
        PutFloat(out, v);
      }
    }
    if ((mask & kPadButtons) != 0) {
      PutFlips(out, a.buttons, b.buttons);
    }
    if ((mask & kScreen) != 0) {
      PutVarint(out, ZigZag(b.screenWidth));
      PutVarint(out, ZigZag(b.screenHeight));
    }
    // The withheld and focus flags have only two values: their mask bits say they flipped.
    if ((mask & kMarks) != 0) {
      PutVarint(out, f.marks);
    }
    if ((mask & kCheck) != 0) {
      out.push_back(static_cast<char>(f.check));
    }
    previous = f;
  }
  // Repeats at the very end have no changed frame after them to write them out.
  flushRun();
  return out;
}

// Returns an empty string on success, otherwise what went wrong and, for a fault inside a frame,
// its index. After an error `frames` keeps those decoded before it.
std::string ReplayCodec::Decode(std::string_view bytes, std::size_t count, std::vector<ReplayFrame>& frames) {
  frames.clear();
  // The count is bounded by the caller; reserving it exactly keeps a long recording from costing
  // twice its size while the frames grow.
  frames.reserve(count);
  Reader in(bytes);
  ReplayFrame previous;
  while (frames.size() < count) {
    const std::string where = "frame " + std::to_string(frames.size()) + ": ";
    std::uint64_t token = 0;
    if (!in.Varint(token)) {
      return where + "the frames end early";
    }
    if ((token & 1U) != 0) {
      const std::uint64_t run = token >> 1;
      // Checked before the insert, so a damaged run cannot grow the list past `count`. Encode
      // writes no run of 0.
      if (run == 0 || run > count - frames.size()) {
        return where + "a run of " + std::to_string(run) + " frames does not fit";
      }
      frames.insert(frames.end(), run, previous);
      continue;
    }
    const std::uint64_t mask = token >> 1;
    // Encode writes an unchanged frame as part of a run, so an empty mask is damage too.
    if (mask == 0 || (mask & ~static_cast<std::uint64_t>(kAllChannels)) != 0) {
      return where + "unknown contents";
    }
    ReplayFrame f = previous;
    InputFrame& b = f.input;
    // What a frame says anew of the keys is only what changed: the frame before's down and up carry
    // over unless flipped.
    bool ok = true;
    if ((mask & kSeconds) != 0) {
      std::uint64_t v = 0;
      ok = in.Varint(v);
      if (ok && (v & 1U) != 0) {
        // The only odd value Encode writes is 1, so any other is refused.
        ok = v == 1 && in.Double(f.realSeconds);
      } else if (ok) {
        std::int64_t was = 0;
        if (!Micros(previous.realSeconds, was)) {
          was = 0;
        }
        // The same division that Micros tested, which is why it gives back the recorded double.
        f.realSeconds = static_cast<double>(was + UnZigZag(v >> 1)) / 1e6;
      }
    }
    // Once `ok` is false the remaining reads are skipped, as the position in the bytes no longer
    // means anything.
    ok = ok && ((mask & kHeld) == 0 || ReadFlips(in, b.held));
    ok = ok && ((mask & kDown) == 0 || ReadFlips(in, b.down));
    ok = ok && ((mask & kUp) == 0 || ReadFlips(in, b.up));
    if (ok && (mask & kTouches) != 0) {
      std::uint64_t n = 0;
      ok = in.Varint(n) && n <= kMaxTouches;
      b.touches.clear();
      for (std::uint64_t k = 0; ok && k < n; ++k) {
        Touch t;
        std::uint64_t id = 0;
        std::uint8_t phase = 0;
        // The phase is checked against the last enumerator before the frame can be accepted. A bad
        // touch is still appended below, but goes when the frame is dropped.
        ok = in.Varint(id) && in.Float(t.position.x) && in.Float(t.position.y) &&
             in.Float(t.deltaPosition.x) && in.Float(t.deltaPosition.y) && in.Byte(phase) &&
             phase <= static_cast<std::uint8_t>(TouchPhase::Canceled);
        t.fingerId = static_cast<int>(UnZigZag(id));
        t.phase = static_cast<TouchPhase>(phase);
        b.touches.push_back(t);
      }
    }
    if (ok && (mask & kTilt) != 0) {
      ok = in.Float(b.acceleration.x) && in.Float(b.acceleration.y) && in.Float(b.acceleration.z);
    }
    if (ok && (mask & kMouse) != 0) {
      ok = in.Float(b.mousePosition.x) && in.Float(b.mousePosition.y);
    }
    if (ok && (mask & kMouseButtons) != 0) {
      // `b` still holds the previous frame's buttons at this point, which is what the flips are
      // relative to.
      std::array<bool, 3 * kMouseButtonCount> bits = MouseBits<kMouseButtonCount>(b);
      ok = ReadFlips(in, bits);
      for (std::size_t i = 0; i < static_cast<std::size_t>(kMouseButtonCount); ++i) {
        b.mouseHeld[i] = bits[i];
        b.mouseDown[i] = bits[kMouseButtonCount + i];
        b.mouseUp[i] = bits[2 * kMouseButtonCount + i];
      }
    }
    if (ok && (mask & kScroll) != 0) {
      ok = in.Float(b.scroll);
    }
    for (std::size_t i = 0; ok && (mask & kAxes) != 0 && i < b.axes.size(); ++i) {
      ok = in.Float(b.axes[i]);
    }
    ok = ok && ((mask & kPadButtons) == 0 || ReadFlips(in, b.buttons));
    if (ok && (mask & kScreen) != 0) {
      std::uint64_t w = 0;
      std::uint64_t h = 0;
      ok = in.Varint(w) && in.Varint(h);
      b.screenWidth = static_cast<int>(UnZigZag(w));
      b.screenHeight = static_cast<int>(UnZigZag(h));
    }
    if ((mask & kWithheld) != 0) {
      b.withheld = !b.withheld;
    }
    if ((mask & kFocus) != 0) {
      b.focused = !b.focused;
    }
    if (ok && (mask & kMarks) != 0) {
      std::uint64_t marks = 0;
      // A value over 32 bits is refused rather than cut down to fit the field.
      ok = in.Varint(marks) && marks <= 0xFFFFFFFFU;
      f.marks = static_cast<std::uint32_t>(marks);
    }
    if (ok && (mask & kCheck) != 0) {
      ok = in.Byte(f.check);
    }
    // Tested before the frame is stored, so a partly read one never reaches `frames`.
    if (!ok) {
      return where + "damaged contents";
    }
    frames.push_back(f);
    previous = f;
  }
  // Left over bytes mean that `count` and the data disagree, even though every frame asked for was
  // read.
  if (in.Left() != 0) {
    return "the frames are followed by " + std::to_string(in.Left()) + " bytes nothing reads";
  }
  return {};
}

}  // namespace rv
