#include "widget/TodayViewController.h"

#include <mutex>

#include "widget/views/ViewClasses.h"

namespace widget {

std::shared_ptr<TodayViewController> TodayViewController::self() {
  return std::static_pointer_cast<TodayViewController>(shared_from_this());
}

void registerWidgetClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    views::registerViewClasses();
    notification_center::ViewControllerClassRegistry::shared().registerClass<TodayViewController>(
        "TodayViewController");
  });
}

}  // namespace widget
