/*
 * Ties class-name strings to C++ view types in the shared registry, once per process.
 */
#include "widget/views/ViewClasses.h"

#include <mutex>

#include "platform/appkit/ClassRegistry.h"
#include "platform/appkit/View.h"
#include "widget/views/CustomTextField.h"
#include "widget/views/TodaySlider.h"

namespace widget::views {

void registerViewClasses() {
  static std::once_flag once;
  // A concurrent caller waits here until both registrations finish; if one throws, the next call
  // runs the lambda again.
  std::call_once(once, [] {
    auto& registry = appkit::ViewClassRegistry::shared();
    registry.registerClass<CustomTextField>("CustomTextField");
    registry.registerClass<TodaySlider>("TodaySlider");
  });
}

}  // namespace widget::views
