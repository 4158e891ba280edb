/*
 * Keeps a stack of animation groups whose top is the current context, where views read the
 * settings and note their animations. Running a group pushes a context, calls the changes at once
 * and pops it. Only then is the completion handler called or put on a timer, so it runs outside
 * its own group.
 */
#include "platform/appkit/AnimationContext.h"

#include <memory>
#include <vector>

#include "platform/foundation/Timer.h"

namespace appkit {

namespace {
std::vector<std::unique_ptr<AnimationContext>>& groups() {
  static std::vector<std::unique_ptr<AnimationContext>> stack;
  return stack;
}
}  // namespace

AnimationContext& AnimationContext::currentContext() {
  static AnimationContext outside(false);
  auto& stack = groups();
  return stack.empty() ? outside : *stack.back();
}

void AnimationContext::runAnimationGroup(const Changes& changes,
                                         const std::function<void()>& completionHandler) {
  auto& stack = groups();
  stack.push_back(std::unique_ptr<AnimationContext>(new AnimationContext(true)));
  struct Pop {
    ~Pop() { groups().pop_back(); }
  };
  bool animated = false;
  double duration = 0.0;
  {
    // Pops the group even when the changes throw. The results are copied out within this scope
    // because the pop destroys the context.
    Pop pop;
    if (changes) changes(*stack.back());
    animated = stack.back()->animated_;
    duration = stack.back()->longest_;
  }
  if (!completionHandler) return;
  if (!animated) {
    completionHandler();
    return;
  }
  // Every animation of the group began now; the longest decides.
  foundation::Timer::schedule(
      duration, nullptr, [completionHandler](foundation::Timer&) { completionHandler(); }, false);
}

void AnimationContext::runAnimationGroup(const std::function<void()>& changes,
                                         const std::function<void()>& completionHandler) {
  runAnimationGroup(Changes([&changes](AnimationContext&) {
                      if (changes) changes();
                    }),
                    completionHandler);
}

}  // namespace appkit
