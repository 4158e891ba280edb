#pragma once

namespace widget {

// The marquee's pace: the first pass starts this long after the widget has
// loaded, and every pass moves its labels at this speed.
inline constexpr double kMarqueeStartDelay = 1.0;  // seconds
inline constexpr double kMarqueeSpeed = 20.0;      // points per second

}  // namespace widget
