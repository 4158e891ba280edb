#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/View.h"
#include "platform/appkit/desktop/MenuItem.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/notification_center/EdgeInsets.h"
#include "platform/notification_center/UpdateResult.h"
#include "platform/notification_center/ViewController.h"
#include "platform/notification_center/WidgetProviding.h"

namespace host {

// Runs a widget extension as the Today view does: makes its principal class
// from the manifest, loads the root view, asks for margins and lays the
// content out inside them on the window's dark panel (the window's content
// view), and asks the widget for fresh content each time it comes into view.
class WidgetHost {
 public:
  // The margins the host proposes around a widget's content, in points.
  static constexpr notification_center::EdgeInsets kProposedMarginInsets{0.0, 12.0, 8.0, 12.0};

  // Starts the extension whose manifest is at `manifestPath` and puts it in
  // `window`, `width` points wide. Throws std::runtime_error when the
  // extension cannot be started (the message says why).
  WidgetHost(const std::string& manifestPath, std::shared_ptr<appkit::Window> window, double width);
  ~WidgetHost();
  WidgetHost(const WidgetHost&) = delete;
  WidgetHost& operator=(const WidgetHost&) = delete;

  const std::shared_ptr<appkit::Window>& window() const { return window_; }
  const std::shared_ptr<appkit::View>& rootView() const { return rootView_; }
  notification_center::EdgeInsets marginInsets() const { return margins_; }
  // What the widget adds to the window's menu; none when it adds nothing.
  // The window's accessibility description is the widget's while the host
  // lives.
  std::vector<appkit::MenuItem> widgetMenuItems() const;

  // Lays out what needs it and makes the window as tall as the content's
  // frame, in whole points; true when the height changed. The widget's own
  // layout engine answers: no second one is built. While the content moves
  // to a smaller height the window stays as it is, so nothing on the way is
  // cut off; it fits at the first call after the move.
  bool fitToContent();

  // Makes the window, and the widget in it, `width` points wide; the
  // height follows the content.
  void setWidth(double width);

  // The widget came into view: the first time, or after it was hidden or
  // minimised. Sends it an update request.
  void widgetDidAppear();
  void widgetDidDisappear() { visible_ = false; }
  bool isWidgetVisible() const { return visible_; }

  // What the widget answered to the last update request; none before one.
  std::optional<notification_center::UpdateResult> lastUpdateResult() const {
    return lastUpdateResult_;
  }
  int updateRequestCount() const { return updateRequests_; }

 private:
  // Low enough that any constraint of the content outweighs it.
  static constexpr float kShortestContentPriority = 50.0f;

  void placeRootInsideMargins();

  std::shared_ptr<appkit::Window> window_;
  std::shared_ptr<notification_center::ViewController> controller_;
  notification_center::WidgetProviding* widget_ = nullptr;  // the controller, as a widget
  std::shared_ptr<appkit::View> background_;
  std::shared_ptr<appkit::View> rootView_;
  notification_center::EdgeInsets margins_;
  bool visible_ = false;
  std::optional<notification_center::UpdateResult> lastUpdateResult_;
  int updateRequests_ = 0;
};

}  // namespace host
