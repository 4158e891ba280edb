// Track labels too wide for their holder: the doubled text and when it is made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/AttributedString.h"
#include "platform/quartz/Transform3D.h"
#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

class MarqueeTest : public WidgetFixture {
 protected:
  double textWidth(const std::string& text) {
    controller->views().titleLabel->setStringValue(text);
    return controller->views().titleLabel->attributedStringValue()->size().width;
  }
};

// The root's width W leaves W - 166 for the holder, whose frame is in whole
// points: the holder just wider than the text and the one just narrower.
TEST_F(MarqueeTest, OnlyATextWiderThanTheHolderIsDoubled) {
  load();
  const std::string value = "Exactly As Wide As Its Holder";
  const double w = textWidth(value);
  ASSERT_NE(w, std::floor(w));
  struct Case {
    double holderWidth;
    std::string shown;
  };
  for (const Case& c : {Case{std::ceil(w), value}, Case{std::ceil(w) + 1, value},
                        Case{std::floor(w), value + " " + value}}) {
    SCOPED_TRACE(c.holderWidth - w);
    layOut(166 + c.holderWidth);
    controller->views().titleLabel->setStringValue(value);
    controller->scrollField(controller->views().titleLabel);
    ASSERT_EQ(controller->views().clippedLabelHolder->frame().width(), c.holderWidth);
    EXPECT_EQ(controller->views().titleLabel->stringValue(), c.shown);
  }
}

TEST_F(MarqueeTest, TheDoubledTextKeepsTheLabelsFontAndColour) {
  load();
  const auto& label = controller->views().albumLabel;
  label->setStringValue(std::string(60, 'x'));
  const auto plain = label->attributedStringValue();
  controller->scrollField(label);
  const auto doubled = label->attributedStringValue();
  ASSERT_EQ(doubled->length(), 121u);
  ASSERT_EQ(doubled->runs().size(), 1u);
  EXPECT_EQ(doubled->runs().front().attributes, plain->runs().front().attributes);
  EXPECT_EQ(doubled->runs().front().attributes.font, label->font());
}

TEST_F(MarqueeTest, TheEmptyValueNeverScrolls) {
  load(166);  // a holder of no width at all
  controller->views().titleLabel->setStringValue("");
  controller->scrollField(controller->views().titleLabel);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), "");
}

TEST_F(MarqueeTest, StartScrollingShowsTheStoredValuesAndScrollsTheWideOnes) {
  const std::string wide(70, 'W');
  writeState(R"({"title": ")" + wide + R"(", "album": "Short"})");
  load();
  advanceTo(0.5);
  ASSERT_EQ(controller->views().titleLabel->stringValue(), wide + " " + wide);
  controller->views().titleLabel->setStringValue("hand-set");
  controller->views().albumLabel->setStringValue("hand-set");
  controller->views().artistLabel->setStringValue("hand-set");

  advanceTo(1.0);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), wide + " " + wide);
  EXPECT_EQ(controller->views().albumLabel->stringValue(), "Short");
  EXPECT_EQ(controller->views().artistLabel->stringValue(), "");  // none stored
}

TEST_F(MarqueeTest, StartScrollingBeforeAnyValueEmptiesTheLabels) {
  load();
  controller->views().titleLabel->setStringValue(std::string(70, 'W'));
  controller->startScrolling(nullptr);
  for (const auto& label : {controller->views().titleLabel, controller->views().artistLabel,
                            controller->views().albumLabel}) {
    EXPECT_EQ(label->stringValue(), "");
  }
}

// scrollField lays the holder out before it measures: a width the window was
// just given counts, though no layout pass has run since.
TEST_F(MarqueeTest, TheHoldersPendingWidthIsTheOneMeasuredAgainst) {
  load();  // 320 wide: a holder of 154
  const std::string value = "A Title Of Middle Width";
  const double w = textWidth(value);
  ASSERT_GT(w, 84);
  ASSERT_LT(w, 154);
  window->setFrame(appkit::Rect(0, 0, 250, window->frame().height()));  // a holder of 84
  ASSERT_TRUE(root->needsLayout());
  controller->views().titleLabel->setStringValue(value);
  controller->scrollField(controller->views().titleLabel);
  EXPECT_EQ(controller->views().clippedLabelHolder->frame().width(), 84);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), value + " " + value);
  EXPECT_NE(controller->views().titleLabel->layer()->animationForKey("transform"), nullptr);
}

// A holder that changes width with no new value re-measures nothing.
TEST_F(MarqueeTest, AWiderHolderDoesNotUndoAPass) {
  const std::string wide(30, 'W');
  writeState(R"({"title": ")" + wide + "\"}");
  load();
  advanceTo(1.0);  // past startScrolling, which does re-measure
  ASSERT_EQ(controller->views().titleLabel->stringValue(), wide + " " + wide);
  layOut(2000);
  advanceTo(3.0);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), wide + " " + wide);
}

}  // namespace
}  // namespace widget_test

namespace widget_test {
namespace {

using quartz::Transform3D;

// The pass, read at moments of media time; the run loop is not run, so no
// poll or timer interferes.
class MarqueePassTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    load();
  }
  // A value one point wider than the holder, shown and scrolled now.
  std::string scrollOnePointTooWide(const std::shared_ptr<appkit::TextField>& label) {
    const std::string value = "Just Slightly Too Wide For Its Holder";
    label->setStringValue(value);
    layOut(166 + label->attributedStringValue()->size().width - 1);
    label->setStringValue(value);
    controller->scrollField(label);
    return value;
  }
  // "V and a space", measured as one string in the label's own style.
  static double passDistance(const appkit::TextField& label, const std::string& value) {
    return appkit::AttributedString(value + " ", {label.font(), label.textColor()}).size().width;
  }
  static double shownOffset(const appkit::TextField& label) {
    return label.layer()->presentationTransform().m41;
  }
};

TEST_F(MarqueePassTest, APassSlidesLeftByTheValueAndASpaceAt20PointsASecond) {
  const auto& label = controller->views().titleLabel;
  const std::string value = scrollOnePointTooWide(label);
  ASSERT_EQ(label->stringValue(), value + " " + value);
  const double distance = passDistance(*label, value);

  const auto pass = label->layer()->animationForKey("transform");
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(label->layer()->animationKeys(), std::vector<std::string>{"transform"});
  EXPECT_EQ(pass->fromValue(), Transform3D::identity());
  EXPECT_EQ(pass->toValue(), quartz::translate(Transform3D::identity(), -distance, 0, 0));
  EXPECT_DOUBLE_EQ(pass->duration(), distance / 20.0);
  EXPECT_EQ(label->layer()->transform(), Transform3D::identity());

  for (const double t : {0.0, 1.0, 3.25, distance / 20.0 - 0.5}) {
    clock->setMonotonicNow(t);
    EXPECT_NEAR(shownOffset(*label), -20.0 * t, 1e-6) << "at " << t;
  }
  // Played once, then the label rests at its own place with its doubled text.
  clock->setMonotonicNow(distance / 20.0 + 0.01);
  EXPECT_EQ(label->layer()->animationForKey("transform"), nullptr);
  EXPECT_EQ(shownOffset(*label), 0.0);
  EXPECT_EQ(label->stringValue(), value + " " + value);
  clock->setMonotonicNow(distance / 10.0);
  EXPECT_EQ(shownOffset(*label), 0.0);
}

TEST_F(MarqueePassTest, StopScrollingRestsTheLabelAtOnceAndKeepsItsText) {
  const auto& label = controller->views().artistLabel;
  const std::string value = scrollOnePointTooWide(label);
  clock->setMonotonicNow(2.0);
  ASSERT_LT(shownOffset(*label), -39.0);
  controller->stopScrolling(label);
  EXPECT_EQ(label->layer()->animationForKey("transform"), nullptr);
  EXPECT_EQ(shownOffset(*label), 0.0);
  EXPECT_EQ(label->stringValue(), value + " " + value);

  // On a label that is not passing, nothing changes.
  controller->views().albumLabel->setStringValue("Short");
  controller->stopScrolling(controller->views().albumLabel);
  EXPECT_EQ(controller->views().albumLabel->stringValue(), "Short");
  EXPECT_TRUE(controller->views().albumLabel->layer()->animationKeys().empty());
}

// Passes do not stack: a second scrollField replaces the pass and starts it
// from rest; the text, not reset by a caller, is doubled again.
TEST_F(MarqueePassTest, ASecondScrollReplacesThePassFromRest) {
  const auto& label = controller->views().titleLabel;
  const std::string value = scrollOnePointTooWide(label);
  clock->setMonotonicNow(2.0);
  controller->scrollField(label);
  EXPECT_EQ(label->layer()->animationKeys().size(), 1u);
  EXPECT_EQ(shownOffset(*label), 0.0);
  EXPECT_EQ(label->stringValue(), value + " " + value + " " + value + " " + value);
}

class MarqueeTimingTest : public WidgetFixture {};

// A pass running on an unchanged value goes on through the polls;
// startScrolling, once, starts the stored values' passes anew from rest.
TEST_F(MarqueeTimingTest, PassesGoOnThroughPollsAndStartAnewAtOneSecond) {
  const std::string wide(40, 'W');
  writeState(R"({"title": ")" + wide + "\"}");
  load();
  advanceTo(0.5);
  const auto& layer = controller->views().titleLabel->layer();
  const auto first = layer->animationForKey("transform");
  ASSERT_NE(first, nullptr);
  advanceTo(0.9);
  EXPECT_NEAR(layer->presentationTransform().m41, -8.0, 1e-6);

  advanceTo(1.0);
  const auto second = layer->animationForKey("transform");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_NEAR(layer->presentationTransform().m41, 0.0, 1e-9);

  advanceTo(3.0);  // polls at 1.5, 2.0, 2.5, 3.0 found the same title
  EXPECT_EQ(layer->animationForKey("transform"), second);
  EXPECT_NEAR(layer->presentationTransform().m41, -40.0, 1e-6);
}

// A changed line ends its label's running pass, whether or not a new one
// follows: a short title on the poll's path, a long one on the host's.
TEST_F(MarqueeTimingTest, ANewValueEndsTheRunningPass) {
  const std::string wide(40, 'W');
  writeState(R"({"title": ")" + wide + "\"}");
  load();
  advanceTo(1.2);  // passing since startScrolling at 1.0
  const auto& label = controller->views().titleLabel;
  ASSERT_NEAR(label->layer()->presentationTransform().m41, -4.0, 1e-6);

  writeState(R"({"title": "Outro"})");
  advanceTo(1.5);
  EXPECT_EQ(label->stringValue(), "Outro");
  EXPECT_EQ(label->layer()->animationForKey("transform"), nullptr);
  EXPECT_EQ(label->layer()->presentationTransform().m41, 0.0);

  writeState(R"({"title": ")" + wide + "\"}");
  advanceTo(2.5);  // passing again, since the poll of 2.0
  ASSERT_NE(label->layer()->animationForKey("transform"), nullptr);
  const std::string other(40, 'M');
  writeState(R"({"title": ")" + other + "\"}");
  writeLastState("{}");
  controller->widgetPerformUpdateWithCompletionHandler([](notification_center::UpdateResult) {});
  EXPECT_EQ(label->stringValue(), other);  // shown plain, no pass until the next tick
  EXPECT_EQ(label->layer()->animationForKey("transform"), nullptr);
  EXPECT_EQ(label->layer()->presentationTransform().m41, 0.0);
}

TEST_F(MarqueeTimingTest, RasterizationFollowsTheScreenEveryTwoSeconds) {
  load();
  auto scales = [&] {
    return std::vector<double>{controller->views().titleLabel->layer()->rasterizationScale(),
                               controller->views().artistLabel->layer()->rasterizationScale(),
                               controller->views().albumLabel->layer()->rasterizationScale()};
  };
  using Scales = std::vector<double>;
  // The direct call found no window: the layers kept their scale, not 0.
  EXPECT_EQ(scales(), (Scales{1, 1, 1}));
  window->setBackingScaleFactor(2.0);
  advanceTo(1.99);
  EXPECT_EQ(scales(), (Scales{1, 1, 1}));
  advanceTo(2.0);
  EXPECT_EQ(scales(), (Scales{2, 2, 2}));
  window->setBackingScaleFactor(3.0);
  advanceTo(3.99);
  EXPECT_EQ(scales(), (Scales{2, 2, 2}));
  advanceTo(4.0);
  EXPECT_EQ(scales(), (Scales{3, 3, 3}));
  // Off every screen, nothing to read: the labels stay as they are.
  window->setScreen(nullptr);
  advanceTo(6.0);
  EXPECT_EQ(scales(), (Scales{3, 3, 3}));
}

// What reaches the screen: a long title is cut off at the holder's right
// edge, and at its left edge while the pass moves it left.
TEST_F(MarqueeTimingTest, TheHolderCutsTheTitleOffAtBothEdges) {
  writeState(R"({"title": ")" + std::string(60, 'W') + "\"}");
  load();
  advanceTo(1.0);
  layOut();
  const appkit::Rect title = frameInRoot(*controller->views().titleLabel);
  auto inkBetween = [&](double fromX, double toX) {
    clock->advance(0.05);
    window->displayIfNeeded();
    const QImage& frame = window->currentFrame();
    const double scale = frame.devicePixelRatio();
    // Ink is what differs from the host's background.
    const QRgb background = frame.pixel(0, frame.height() - 1);
    int ink = 0;
    for (int y = static_cast<int>(title.minY() * scale); y < title.maxY() * scale; ++y) {
      for (int x = static_cast<int>(fromX * scale); x < toX * scale; ++x) {
        ink += std::abs(qGray(frame.pixel(x, y)) - qGray(background)) > 8;
      }
    }
    return ink;
  };
  EXPECT_GT(inkBetween(140, 286), 200);
  EXPECT_EQ(inkBetween(291, 319), 0);
  clock->setMonotonicNow(3.0);  // two seconds into the pass: 40 points left
  EXPECT_GT(inkBetween(140, 286), 200);
  EXPECT_EQ(inkBetween(121, 135.5), 0);
  EXPECT_EQ(inkBetween(291, 319), 0);
}

// A change of look redraws everything but leaves what moves alone: a pass
// goes on from where it stood, and so does the idle switch's move.
TEST_F(MarqueeTimingTest, AChangeOfLookNeitherRestartsNorMovesAPassOrALayoutMove) {
  const auto light = appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantLight);
  const auto dark = appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantDark);
  writeState(R"({"title": ")" + std::string(40, 'W') + "\"}");
  load();
  window->setAppearance(dark);
  advanceTo(2.0);  // a second into the pass that started at 1.0
  layOut();
  window->displayIfNeeded();
  const auto& layer = controller->views().titleLabel->layer();
  const auto pass = layer->animationForKey("transform");
  ASSERT_NE(pass, nullptr);
  ASSERT_NEAR(layer->presentationTransform().m41, -20.0, 1e-6);
  const std::string shown = controller->views().titleLabel->stringValue();

  window->setAppearance(light);
  EXPECT_EQ(layer->animationForKey("transform"), pass);
  EXPECT_NEAR(layer->presentationTransform().m41, -20.0, 1e-6);
  clock->setMonotonicNow(2.25);
  window->displayIfNeeded();
  const QImage& frame = window->currentFrame();
  EXPECT_EQ(frame.pixel(0, frame.height() - 1), qRgb(240, 240, 242)) << "drawn in the light look";
  EXPECT_EQ(layer->animationForKey("transform"), pass);
  EXPECT_NEAR(layer->presentationTransform().m41, -25.0, 1e-6) << "and goes on at its pace";
  EXPECT_EQ(controller->views().titleLabel->stringValue(), shown);

  writeState("{}");
  advanceTo(2.5);  // the poll switches to the idle layout, over 0.2 s
  const auto& prev = *controller->views().prevButton;
  ASSERT_TRUE(prev.isAnimatingFrame());
  clock->setMonotonicNow(2.6);
  const appkit::Rect halfway = prev.presentationFrame();
  window->setAppearance(dark);
  window->displayIfNeeded();
  EXPECT_EQ(prev.presentationFrame(), halfway);
  EXPECT_TRUE(prev.isAnimatingFrame());
  clock->setMonotonicNow(2.7);
  EXPECT_EQ(prev.presentationFrame(), prev.frame()) << "the move ends when it would have";
}

// A snapshot series of a pass, as the run loop delivers its frames: one frame
// for each device pixel the title moves (every 50 ms at scale 1, 25 ms at
// scale 2), none between, and each frame the last one moved left by exactly
// one whole pixel inside the holder.
TEST_F(MarqueeTimingTest, APassIsDrawnOnceForEachWholeDevicePixelStep) {
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    writeState(R"({"title": ")" + std::string(60, 'W') + "\"}");
    const double start = clock->monotonicNow();
    load();
    window->setBackingScaleFactor(scale);
    controller->setupRasterizationScale(nullptr);
    advanceTo(start + 0.9);
    layOut();  // the height the title needs, as the host fits it
    // startScrolling begins the pass at 1.0, in the same instant as a poll,
    // whose frame holds the next one back by a sixtieth of a second; from
    // the second step on, each step is on time.
    const double step = 1.0 / (20.0 * scale);
    advanceTo(start + 1.0 + 2 * step);
    const appkit::Rect holder = frameInRoot(*controller->views().clippedLabelHolder);
    const appkit::Rect title = frameInRoot(*controller->views().titleLabel);
    const int left = static_cast<int>(std::ceil(holder.minX() * scale));
    const int right = static_cast<int>(std::floor(holder.maxX() * scale)) - 1;
    const int top = static_cast<int>(std::ceil(title.minY() * scale));
    const int bottom = std::min(static_cast<int>(std::floor(title.maxY() * scale)),
                                window->currentFrame().height());

    QImage previous = window->currentFrame().copy();
    const auto framesBefore = window->framesProduced();
    constexpr int kSteps = 8;
    for (int k = 3; k < 3 + kSteps; ++k) {
      advanceTo(start + 1.0 + (k - 0.5) * step);
      EXPECT_EQ(window->currentFrame(), previous) << "half a step on, nothing new at " << k;
      advanceTo(start + 1.0 + k * step);
      const QImage& shown = window->currentFrame();
      int ink = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          ASSERT_EQ(shown.pixel(x, y), previous.pixel(x + 1, y))
              << "step " << k << " at " << x << "," << y;
          ink += shown.pixel(x, y) != shown.pixel(left, top);
        }
      }
      EXPECT_GT(ink, 100) << "the title is in the region compared";
      previous = shown.copy();
    }
    EXPECT_EQ(window->framesProduced() - framesBefore, static_cast<std::uint64_t>(kSteps));
    window.reset();
    controller.reset();
  }
}

}  // namespace
}  // namespace widget_test
