// Arbitrary text through the visual format parser, against three views in
// one superview and two metrics: constraints, or a std::logic_error that says
// what is wrong, never a crash or any other exception.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

#include <QGuiApplication>

#include "platform/appkit/View.h"
#include "platform/appkit/layout/LayoutConstraint.h"

namespace {

struct Views {
  std::shared_ptr<appkit::View> superview = std::make_shared<appkit::View>();
  appkit::LayoutViews views;
  appkit::LayoutMetrics metrics{{"gap", 8.0}, {"side", 86.0}};

  Views() {
    for (const char* name : {"a", "b", "label"}) {
      auto view = std::make_shared<appkit::View>();
      superview->addSubview(view);
      views[name] = view;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  new QGuiApplication(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Views* views = new Views;
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  try {
    const auto constraints = appkit::LayoutConstraint::constraintsWithVisualFormat(
        format, 0, views->metrics, views->views);
    for (const auto& constraint : constraints) {
      if (!constraint || !constraint->firstItem()) std::abort();
    }
  } catch (const std::logic_error& error) {
    if (std::strlen(error.what()) == 0) std::abort();
  }
  return 0;
}
