#pragma once

namespace rv {

/// The shape of a tween's progress over its duration. The back eases overshoot: "in" pulls back below
/// the start before leaving it, "out" passes the end and settles back onto it.
enum class Ease { Linear, InSine, OutSine, InOutSine, InBack, OutBack };

/// The eased progress for a linear progress `t` in 0..1; 0 maps to 0 and 1 to 1 for every ease.
float EaseValue(Ease ease, float t);

}  // namespace rv
