#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/quartz/Transform3D.h"

namespace quartz {

// An animation of one layer property from one value to another. Only what
// the layers here animate is offered: the "transform" key path, paced
// linearly, played once and not reversed. It begins when it is added to a
// layer and is removed when it ends, after which the layer shows its own
// value again.
class BasicAnimation {
 public:
  static constexpr double kDefaultDuration = 0.25;

  // Throws std::invalid_argument for a key path that layers do not animate.
  static std::shared_ptr<BasicAnimation> animationWithKeyPath(const std::string& keyPath);

  const std::string& keyPath() const { return keyPath_; }
  // Absent ends of the animation are the layer's own value.
  const std::optional<Transform3D>& fromValue() const { return fromValue_; }
  void setFromValue(const Transform3D& value) { fromValue_ = value; }
  const std::optional<Transform3D>& toValue() const { return toValue_; }
  void setToValue(const Transform3D& value) { toValue_ = value; }
  // Seconds; a duration that is not positive ends the animation as it begins.
  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds; }

  // The value `elapsed` seconds into the animation, linearly paced, with
  // `modelValue` standing in for absent ends.
  Transform3D valueAt(double elapsed, const Transform3D& modelValue) const;

  // The value as drawn at `pixelsPerPoint` device pixels per point. An
  // animation that only translates moves in whole device-pixel steps along
  // its path: each step is one pixel along the longer axis of the way, so a
  // frame per step shows every position once and none in between. Any other
  // animation is its continuous value.
  Transform3D steppedValueAt(double elapsed, const Transform3D& modelValue,
                             double pixelsPerPoint) const;
  // Seconds into the animation at which steppedValueAt next changes after
  // `elapsed` (its end at the latest), and the length of its steps; a
  // continuous animation changes at once, with steps of 0.
  struct NextStep {
    double elapsed;
    double period;
  };
  NextStep nextStepAfter(double elapsed, const Transform3D& modelValue,
                         double pixelsPerPoint) const;

 private:
  // Device pixels along the way from one end to the other at the density,
  // when the animation only translates; 0 for any other.
  double pixelSteps(const Transform3D& modelValue, double pixelsPerPoint) const;

  explicit BasicAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}

  std::string keyPath_;
  std::optional<Transform3D> fromValue_;
  std::optional<Transform3D> toValue_;
  double duration_ = kDefaultDuration;
};

}  // namespace quartz
