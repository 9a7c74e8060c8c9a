#include "platform/audio/MasterStage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rv {
namespace {

constexpr std::size_t kWindow = MasterStage::kLookAheadFrames + 1;
constexpr double kOffsetCornerHz = 5.0;
constexpr double kReleaseSeconds = 0.1;

}  // namespace

MasterStage::MasterStage(int sampleRate)
    : dcCoefficient_(static_cast<float>(std::exp(-2.0 * std::numbers::pi * kOffsetCornerHz /
                                                 static_cast<double>(std::max(sampleRate, 1))))),
      releaseCoefficient_(
          static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1))))),
      delay_(2 * kWindow, 0.0f),
      required_(kWindow, 1.0f),
      minQueue_(kWindow, 0),
      minima_(kWindow, 1.0f),
      minimaSum_(static_cast<double>(kWindow)) {}

float MasterStage::Required(float left, float right) const {
  const float peak = std::max(std::abs(left), std::abs(right));
  return peak > kCeiling ? kCeiling / peak : 1.0f;
}

void MasterStage::Process(float* stereo, std::size_t frames) {
  for (std::size_t f = 0; f < frames; ++f) {
    float in[2];
    for (int side = 0; side < 2; ++side) {
      // y = x - x[-1] + R y[-1]: a zero at DC, a pole just inside it.
      const float x = stereo[2 * f + side];
      const float y = x - dcIn_[side] + dcCoefficient_ * dcOut_[side];
      dcIn_[side] = x;
      // Denormals would cost time in the silence after a sound; so small a level is no sound.
      dcOut_[side] = std::abs(y) < 1e-20f ? 0.0f : y;
      in[side] = dcOut_[side];
    }

    const std::size_t slot = at_;
    const std::size_t now = seen_++;
    required_[slot] = Required(in[0], in[1]);
    // The smallest requirement over the window: candidates kept in rising order, the oldest first.
    while (queueSize_ > 0) {
      const std::size_t back = minQueue_[(queueHead_ + queueSize_ - 1) % kWindow];
      if (required_[back % kWindow] < required_[slot]) {
        break;
      }
      --queueSize_;
    }
    minQueue_[(queueHead_ + queueSize_) % kWindow] = now;
    ++queueSize_;
    while (minQueue_[queueHead_] + kWindow <= now) {
      queueHead_ = (queueHead_ + 1) % kWindow;
      --queueSize_;
    }
    const float minimum = required_[minQueue_[queueHead_] % kWindow];
    // Averaged over the window, every minimum in it already includes the requirement of the frame
    // about to go out, so the ramp reaches it in time and never passes above it.
    minimaSum_ += static_cast<double>(minimum) - minima_[slot];
    minima_[slot] = minimum;
    const float envelope = std::min(1.0f, static_cast<float>(minimaSum_ / static_cast<double>(kWindow)));
    gain_ = envelope < gain_ ? envelope : gain_ + (envelope - gain_) * releaseCoefficient_;

    // Out goes the frame that came in kLookAheadFrames ago (the ring slot after this one).
    const std::size_t outSlot = (slot + 1) % kWindow;
    stereo[2 * f] = delay_[2 * outSlot] * gain_;
    stereo[2 * f + 1] = delay_[2 * outSlot + 1] * gain_;
    delay_[2 * slot] = in[0];
    delay_[2 * slot + 1] = in[1];

    at_ = outSlot;
    if (at_ == 0) {
      // Summed afresh once round the ring, so rounding never builds up.
      minimaSum_ = 0.0;
      for (const float m : minima_) {
        minimaSum_ += m;
      }
    }
  }
}

}  // namespace rv
