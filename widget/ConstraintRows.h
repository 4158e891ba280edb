#pragma once

#include <memory>

#include "platform/appkit/View.h"
#include "platform/appkit/layout/LayoutConstraint.h"

namespace widget {

class TodayViews;

// The constraints that the controller changes after installing them.
struct KeptConstraints {
  // Each track label's left edge at the holder's, set back to 0 when its
  // value changes.
  std::shared_ptr<appkit::LayoutConstraint> titlePosition;
  std::shared_ptr<appkit::LayoutConstraint> artistPosition;
  std::shared_ptr<appkit::LayoutConstraint> albumPosition;
  // The idle layout's pair, installed and then taken out again.
  std::shared_ptr<appkit::LayoutConstraint> buttonsOnTop;
  std::shared_ptr<appkit::LayoutConstraint> buttonsCentered;
};

// The widget's whole geometry: its 23 rows of constraints, installed on
// `root` in their order, over the views that `views` holds and `named` names
// for the visual format strings, with `metrics` for the numbers they name.
KeptConstraints installConstraintRows(const std::shared_ptr<appkit::View>& root,
                                      const TodayViews& views, const appkit::LayoutViews& named,
                                      const appkit::LayoutMetrics& metrics);

}  // namespace widget
