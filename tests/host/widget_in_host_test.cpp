// The real widget in the real host, with the host's fitting in place as the
// program runs it: the window follows the layout change of the poll path
// over its 0.2 s, and the host path's change is at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/ContentFitting.h"
#include "host/HostOptions.h"
#include "host/WidgetHost.h"
#include "platform/appkit/controls/Slider.h"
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
  void expectControlsInsideTheWindow() {
    for (const char* name : {"prevButton", "playButton", "pauseButton", "nextButton"}) {
      const Rect shown = shownInWindow(named(name));
      EXPECT_GE(shown.minY(), 0) << name;
      EXPECT_LE(shown.maxY(), window->frame().height()) << name;
    }
  }

  std::unique_ptr<host::ContentFitting> fitting;
  std::unique_ptr<host::WidgetHost> widgetHost;
};

TEST_F(WidgetInHostTest, TheWindowFollowsThePollsLayoutChangeOverItsFifthOfASecond) {
  writeState(kTrack);
  advanceTo(0.6);
  const View& prev = named("prevButton");
  const Rect trackPlace = shownInWindow(prev);
  const double trackHeight = window->frame().height();
  ASSERT_EQ(trackPlace.x(), 136);
  ASSERT_EQ(trackHeight, widgetHost->rootView()->frame().height());

  // Track to idle at the poll of 1.0 s: halfway, the buttons stand between
  // their two places and the window keeps the taller height.
  writeState("{}");
  advanceTo(1.1);
  const Rect halfway = shownInWindow(prev);
  EXPECT_NEAR(halfway.x(), (136 + 110) / 2.0, 1.5);
  EXPECT_GT(halfway.y(), 18);
  EXPECT_LT(halfway.y(), trackPlace.y());
  EXPECT_EQ(window->frame().height(), trackHeight);
  expectControlsInsideTheWindow();

  // Once the move ends, the window fits the idle layout.
  advanceTo(1.3);
  const Rect idlePlace = shownInWindow(prev);
  EXPECT_EQ(idlePlace.x(), 110);
  EXPECT_EQ(idlePlace.y(), 18);
  const double idleHeight = window->frame().height();
  EXPECT_EQ(idleHeight, 62) << "the slider's top, 18, and the button row with 18 below";
  EXPECT_FALSE(widgetHost->rootView()->isAnimatingFrame());

  // Idle to track at 1.5 s: the window is tall at once, the buttons move down.
  writeState(kTrack);
  advanceTo(1.6);
  const Rect back = shownInWindow(prev);
  EXPECT_EQ(window->frame().height(), trackHeight);
  EXPECT_NEAR(back.x(), (136 + 110) / 2.0, 1.5);
  EXPECT_GT(back.y(), idlePlace.y());
  EXPECT_LT(back.y(), trackPlace.y());
  expectControlsInsideTheWindow();
  advanceTo(1.8);
  EXPECT_EQ(shownInWindow(prev), trackPlace);
}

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

// --width refuses less than the narrowest width at which the controls and
// the time labels fit: found here by laying the real widget out at every
// width around it, with the widest times a player writes (hours, two
// digits), and the track layout, whose button row sits in the lines' column.
TEST_F(WidgetInHostTest, TheNarrowestWidthAllowedIsTheFirstAtWhichTheControlsAndTimesFit) {
  writeState(R"({"title": "Intro", "artist": "Band", "album": "Record", "elapsed": "59:59:59",
                 "remaining": "-59:59:59", "ratio": 0.3, "playing": true})");
  advanceTo(0.6);
  const auto& slider = dynamic_cast<const appkit::Slider&>(named("seekSlider"));
  const auto fits = [&](double width) {
    widgetHost->setWidth(width);
    const Rect holder = shownInWindow(named("clippedLabelHolder"));
    for (const char* name : {"prevButton", "pauseButton", "nextButton"}) {
      const Rect button = shownInWindow(named(name));
      if (button.minX() < holder.minX() || button.maxX() > holder.maxX()) return false;
    }
    for (const char* name : {"elapsedLabel", "remainingLabel"}) {
      const View& label = named(name);
      if (label.frame().width() < label.intrinsicContentSize().width) return false;
      if (shownInWindow(label).minX() < 0 || shownInWindow(label).maxX() > width) return false;
    }
    return slider.frame().width() > 2 * slider.knobThickness();
  };
  std::optional<double> narrowest;
  for (double width = 150; width <= 400 && !narrowest; ++width) {
    if (fits(width)) narrowest = width;
  }
  EXPECT_EQ(narrowest, host::kNarrowestWidth);
  for (const double wider : {host::kNarrowestWidth + 1, 320.0, 1000.0}) {
    EXPECT_TRUE(fits(wider)) << wider;
  }
  // The window itself follows a width given while it runs.
  widgetHost->setWidth(400);
  EXPECT_EQ(window->frame().width(), 400);
  EXPECT_EQ(shownInWindow(named("remainingLabel")).maxX(), 400 - 19);
}

}  // namespace
