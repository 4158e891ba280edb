/*
 * Computes where a transform animation stands at a given moment, either continuously or in steps
 * of one device pixel. A pure translation is first measured in pixels; that count then sets both
 * the value drawn and the time of the next change, so the two agree. Animations that do more than
 * translate, cover less than a pixel or have no positive duration take the continuous path.
 * Nothing here reads a clock: callers pass in the elapsed seconds.
 */
#include "platform/quartz/BasicAnimation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quartz {

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(const std::string& keyPath) {
  if (keyPath != "transform") {
    throw std::invalid_argument("BasicAnimation: layers animate only \"transform\", not \"" +
                                keyPath + "\"");
  }
  return std::shared_ptr<BasicAnimation>(new BasicAnimation(keyPath));
}

Transform3D BasicAnimation::valueAt(double elapsed, const Transform3D& modelValue) const {
  const Transform3D from = fromValue_.value_or(modelValue);
  const Transform3D to = toValue_.value_or(modelValue);
  if (duration_ <= 0.0) return to;
  return interpolate(from, to, std::clamp(elapsed / duration_, 0.0, 1.0));
}

namespace {
// Steps reached at a fraction of the way: the clock a frame reads is a hair
// past the step it was woken for, or a hair before it in double arithmetic.
double stepsReached(double fraction, double steps) {
  // A product of 2.99999999 counts as step 3, while 2.9 stays at step 2.
  return std::floor(fraction * steps + 1e-7);
}
}  // namespace

double BasicAnimation::pixelSteps(const Transform3D& modelValue, double pixelsPerPoint) const {
  const Transform3D from = fromValue_.value_or(modelValue);
  const Transform3D to = toValue_.value_or(modelValue);
  // Once the end value has the start's translation, any difference left is scale, rotation or the
  // like, which rules out pixel steps.
  Transform3D withoutMove = to;
  withoutMove.m41 = from.m41;
  withoutMove.m42 = from.m42;
  withoutMove.m43 = from.m43;
  if (withoutMove != from || !(pixelsPerPoint > 0.0)) return 0.0;
  const double way = std::max(
      {std::abs(to.m41 - from.m41), std::abs(to.m42 - from.m42), std::abs(to.m43 - from.m43)});
  return way * pixelsPerPoint;
}

Transform3D BasicAnimation::steppedValueAt(double elapsed, const Transform3D& modelValue,
                                           double pixelsPerPoint) const {
  const double steps = pixelSteps(modelValue, pixelsPerPoint);
  if (steps < 1.0 || duration_ <= 0.0) return valueAt(elapsed, modelValue);
  const double fraction = std::clamp(elapsed / duration_, 0.0, 1.0);
  const Transform3D from = fromValue_.value_or(modelValue);
  const Transform3D to = toValue_.value_or(modelValue);
  return interpolate(from, to, std::min(1.0, stepsReached(fraction, steps) / steps));
}

BasicAnimation::NextStep BasicAnimation::nextStepAfter(double elapsed,
                                                       const Transform3D& modelValue,
                                                       double pixelsPerPoint) const {
  const double steps = pixelSteps(modelValue, pixelsPerPoint);
  if (steps < 1.0 || duration_ <= 0.0) return {std::min(elapsed, duration_), 0.0};
  const double period = duration_ / steps;
  const double fraction = std::clamp(elapsed / duration_, 0.0, 1.0);
  // Moving 100 points at 2 pixels per point in 0.25 s takes 200 steps of 0.00125 s; at 0.1 s step
  // 80 is reached, so the next is due at 0.10125 s.
  const double next = (stepsReached(fraction, steps) + 1.0) * period;
  return {std::min(next, duration_), period};
}

}  // namespace quartz
