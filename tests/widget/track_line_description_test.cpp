// What a track line gives its tooltip and screen readers: the value once,
// also while the marquee shows it twice; a tooltip only when it is cut off.
#include <gtest/gtest.h>

#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

constexpr const char* kLongTitle =
    "An Unreasonably Long Title for a Song That Will Not Fit on One Line";

class TrackLineDescriptionTest : public WidgetFixture {};

TEST_F(TrackLineDescriptionTest, AClippedLineOffersItsWholeValueAndAFittingOneNone) {
  writeState(std::string(R"({"title": ")") + kLongTitle +
             R"(", "artist": "Band", "album": "Record"})");
  load();
  advanceTo(0.5);
  layOut();
  const auto& c = controller->views();
  ASSERT_GT(c.titleLabel->attributedStringValue()->size().width,
            c.clippedLabelHolder->frame().width());
  EXPECT_EQ(c.titleLabel->toolTip(), kLongTitle);
  EXPECT_EQ(c.artistLabel->toolTip(), "");
  EXPECT_EQ(c.albumLabel->accessibilityLabel(), "Record");

  advanceTo(1.0);  // the marquee's pass: the title shows twice
  ASSERT_EQ(c.titleLabel->stringValue(), std::string(kLongTitle) + " " + kLongTitle);
  EXPECT_EQ(c.titleLabel->toolTip(), kLongTitle);
  EXPECT_EQ(c.titleLabel->accessibilityLabel(), kLongTitle);
  EXPECT_EQ(c.artistLabel->accessibilityLabel(), "Band");

  // A value that happens to be a doubled word is not mistaken for a pass.
  writeState(R"({"title": "Nah Nah", "artist": "Band"})");
  advanceTo(1.5);
  EXPECT_EQ(c.titleLabel->accessibilityLabel(), "Nah Nah");
  EXPECT_EQ(c.titleLabel->toolTip(), "");
}

}  // namespace
}  // namespace widget_test
