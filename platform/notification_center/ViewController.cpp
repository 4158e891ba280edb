/*
 * Loads a controller's root view on first request and then keeps it.
 */
#include "platform/notification_center/ViewController.h"

#include <stdexcept>

#include "platform/notification_center/InterfaceFile.h"

namespace notification_center {

std::shared_ptr<appkit::View> ViewController::view() {
  // A loadView that itself calls view() ends here and gets what is set so far, possibly null,
  // instead of recursing.
  if (view_ || loading_) return view_;
  if (weak_from_this().expired()) {
    throw std::logic_error(
        "ViewController: the controller must be owned by a std::shared_ptr before its view loads");
  }
  loading_ = true;
  try {
    loadView();
  } catch (...) {
    // Without this reset, later calls would return at the top and never try the load again.
    loading_ = false;
    throw;
  }
  loading_ = false;
  if (!view_) throw std::logic_error("ViewController: loadView left the controller without a view");
  viewDidLoad();
  return view_;
}

void ViewController::loadView() {
  if (interfaceFilePath_.empty()) {
    throw std::logic_error("ViewController: no interface file to load the view from");
  }
  setView(loadInterfaceFile(interfaceFilePath_).rootView);
}

}  // namespace notification_center
