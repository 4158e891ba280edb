#pragma once

#include <QObject>

#include "platform/appkit/desktop/Window.h"

namespace host {

// Ctrl+Q and Escape close the widget; while its menu is open they are the
// menu's. Filters the window's surface.
class CloseKeys : public QObject {
 public:
  explicit CloseKeys(const appkit::Window& window) : window_(window) {}

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const appkit::Window& window_;
};

}  // namespace host
