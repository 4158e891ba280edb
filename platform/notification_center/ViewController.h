#pragma once

#include <memory>
#include <string>

#include "platform/appkit/ClassRegistry.h"
#include "platform/appkit/View.h"

namespace notification_center {

// Owns a root view that comes from an interface file. The view is loaded on
// first request, and viewDidLoad runs once, right after.
class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController() = default;
  virtual ~ViewController() = default;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // The root view, loaded first if need be. Loading needs the controller to be
  // owned by a std::shared_ptr (viewDidLoad may hand it to timers and
  // controls); asking earlier throws std::logic_error.
  std::shared_ptr<appkit::View> view();
  bool isViewLoaded() const { return static_cast<bool>(view_); }

  // The interface file the root view is loaded from.
  const std::string& interfaceFilePath() const { return interfaceFilePath_; }
  void setInterfaceFilePath(std::string path) { interfaceFilePath_ = std::move(path); }

 protected:
  // Makes the root view from the interface file; see InterfaceFile.h for what
  // fails and how.
  virtual void loadView();
  virtual void viewDidLoad() {}
  void setView(std::shared_ptr<appkit::View> view) { view_ = std::move(view); }

 private:
  std::shared_ptr<appkit::View> view_;
  std::string interfaceFilePath_;
  bool loading_ = false;
};

// Controllers by name, for an extension's manifest.
using ViewControllerClassRegistry = appkit::ClassRegistry<ViewController>;

}  // namespace notification_center
