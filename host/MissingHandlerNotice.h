#pragma once

#include <iosfwd>

namespace host {

// While it lives, the widget's commands go to the desktop's handlers as
// always, and the first one that finds no handler of vesk:// says once, on
// `err`, what to install or run. The widget itself shows nothing of it.
class MissingHandlerNotice {
 public:
  explicit MissingHandlerNotice(std::ostream& err);
  ~MissingHandlerNotice();
  MissingHandlerNotice(const MissingHandlerNotice&) = delete;
  MissingHandlerNotice& operator=(const MissingHandlerNotice&) = delete;

 private:
  std::ostream& err_;
  bool told_ = false;
};

}  // namespace host
