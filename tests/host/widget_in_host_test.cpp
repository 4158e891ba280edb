// The real widget in the real host, with the host's fitting in place as the
// program runs it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/ContentFitting.h"
#include "host/WidgetHost.h"
#include "platform/appkit/layout/LayoutEngine.h"
#include "tests/widget/WidgetFixture.h"

namespace {

using appkit::Rect;
using appkit::View;

constexpr const char* kTrack =
    R"({"title": "Intro", "artist": "Band", "album": "Record", "elapsed": "1:23",
        "remaining": "-2:45", "ratio": 0.3, "playing": true})";

class WidgetInHostTest : public widget_test::WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    fitting = std::make_unique<host::ContentFitting>();
    window = std::make_shared<appkit::Window>();
    widgetHost = std::make_unique<host::WidgetHost>(
        notification_center::defaultExtensionManifestPath(), window, widget_test::kWidth);
    fitting->follow(widgetHost.get());
    widgetHost->widgetDidAppear();
  }
  void TearDown() override {
    fitting.reset();
    widgetHost.reset();
    WidgetFixture::TearDown();
  }

  const View& named(const std::string& identifier) const {
    const View* found = find(*widgetHost->rootView(), identifier);
    EXPECT_NE(found, nullptr) << identifier;
    return *found;
  }
  static const View* find(const View& view, const std::string& identifier) {
    for (const auto& subview : view.subviews()) {
      if (subview->identifier() == identifier) return subview.get();
      if (const View* deeper = find(*subview, identifier)) return deeper;
    }
    return nullptr;
  }
  // Where a view is shown now, in the window's coordinates.
  static Rect shownInWindow(const View& view) {
    Rect shown = view.presentationFrame();
    for (auto parent = view.superview(); parent; parent = parent->superview()) {
      const Rect frame = parent->presentationFrame();
      shown.origin.x += frame.x();
      shown.origin.y += frame.y();
    }
    return shown;
  }

  std::unique_ptr<host::ContentFitting> fitting;
  std::unique_ptr<host::WidgetHost> widgetHost;
};

// The time labels change every second while a track plays, and the window
// is refitted from the widget's own layout: no engine is built for it.
TEST_F(WidgetInHostTest, PlayingRefitsTheWindowWithoutBuildingAnotherLayoutEngine) {
  writeState(kTrack);
  advanceTo(0.6);
  const double trackHeight = window->frame().height();
  const std::uint64_t builtBefore = appkit::LayoutEngine::enginesBuilt();
  for (int second = 1; second <= 20; ++second) {
    writeState(R"({"title": "Intro", "artist": "Band", "album": "Record", "elapsed": "1:)" +
               std::to_string(10 + second) + R"(", "remaining": "-)" + std::to_string(second) +
               R"(:45", "ratio": 0.3, "playing": true})");
    advanceTo(0.6 + second);
    EXPECT_EQ(named("elapsedLabel").frame().width(),
              named("elapsedLabel").intrinsicContentSize().width);
  }
  EXPECT_EQ(appkit::LayoutEngine::enginesBuilt(), builtBefore);
  EXPECT_EQ(window->frame().height(), trackHeight);
}

TEST_F(WidgetInHostTest, TheHostsUpdateChangesTheLayoutAtOnce) {
  writeState(kTrack);
  advanceTo(0.6);
  const Rect trackPlace = shownInWindow(named("prevButton"));
  const double trackHeight = window->frame().height();

  // Shown again after being hidden: the update request applies the idle
  // layout without animation, and the window fits it in the same delivery.
  writeState("{}");
  writeLastState(kTrack);
  foundation::RunLoop::deliver([&] {
    widgetHost->widgetDidDisappear();
    widgetHost->widgetDidAppear();
  });
  const View& prev = named("prevButton");
  EXPECT_FALSE(prev.isAnimatingFrame());
  EXPECT_EQ(shownInWindow(prev).x(), 110);
  EXPECT_LT(window->frame().height(), trackHeight);
  EXPECT_NE(shownInWindow(prev), trackPlace);
}

}  // namespace
