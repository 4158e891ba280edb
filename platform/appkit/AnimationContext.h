#pragma once

#include <functional>

namespace appkit {

// The settings of the animation group being run. Inside a group that allows
// implicit animation, frames that views are given (by layout, typically)
// move from where the views are shown to their new place over the group's
// duration; outside any group they change at once.
class AnimationContext {
 public:
  static constexpr double kDefaultDuration = 0.25;

  using Changes = std::function<void(AnimationContext& context)>;
  // Runs `changes` at once, inside a new group that they may set up. The
  // completion handler, when given, runs once the group's animations have
  // ended, from the main run loop; at once when nothing animated.
  static void runAnimationGroup(const Changes& changes,
                                const std::function<void()>& completionHandler = nullptr);
  static void runAnimationGroup(const std::function<void()>& changes,
                                const std::function<void()>& completionHandler = nullptr);
  // The innermost group's context; outside any group, one that animates
  // nothing.
  static AnimationContext& currentContext();

  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds; }
  bool allowsImplicitAnimation() const { return allowsImplicitAnimation_; }
  void setAllowsImplicitAnimation(bool allows) { allowsImplicitAnimation_ = allows; }

  // For views: whether a frame change moves over time now, and that one did.
  bool animatesImplicitly() const {
    return inGroup_ && allowsImplicitAnimation_ && duration_ > 0.0;
  }
  void noteImplicitAnimation() {
    animated_ = true;
    if (duration_ > longest_) longest_ = duration_;
  }

  AnimationContext(const AnimationContext&) = delete;
  AnimationContext& operator=(const AnimationContext&) = delete;

 private:
  explicit AnimationContext(bool inGroup) : inGroup_(inGroup) {}

  double duration_ = kDefaultDuration;
  bool allowsImplicitAnimation_ = false;
  bool inGroup_;
  bool animated_ = false;
  double longest_ = 0.0;
};

}  // namespace appkit
