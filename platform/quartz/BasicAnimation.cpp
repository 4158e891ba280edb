#include "platform/quartz/BasicAnimation.h"

#include <algorithm>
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

}  // namespace quartz
