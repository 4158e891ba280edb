// Track labels too wide for their holder: the doubled text and when it is made.
#include <gtest/gtest.h>

#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

class MarqueeTest : public WidgetFixture {
 protected:
  // Measures in the title label's own font and leaves the measured text in that label, so a test
  // has to set the text it wants afterwards.
  double textWidth(const std::string& text) {
    controller->titleLabel->setStringValue(text);
    return controller->titleLabel->attributedStringValue()->size().width;
  }
};

// The root's width W leaves W - 166 for the holder.
TEST_F(MarqueeTest, OnlyATextWiderThanTheHolderIsDoubled) {
  load();
  const std::string value = "Exactly As Wide As Its Holder";
  const double w = textWidth(value);
  struct Case {
    double holderWidth;
    std::string shown;
  };
  // Equal width still counts as fitting. Only the holder one point narrower than the text gets the
  // value twice, joined by a single space.
  for (const Case& c : {Case{w, value}, Case{w + 1, value}, Case{w - 1, value + " " + value}}) {
    SCOPED_TRACE(c.holderWidth - w);
    layOut(166 + c.holderWidth);
    // scrollField may replace the label's text with the doubled one, so each case starts again
    // from the plain value.
    controller->titleLabel->setStringValue(value);
    controller->scrollField(controller->titleLabel);
    ASSERT_EQ(controller->clippedLabelHolder->frame().width(), c.holderWidth);
    EXPECT_EQ(controller->titleLabel->stringValue(), c.shown);
  }
}

TEST_F(MarqueeTest, TheDoubledTextKeepsTheLabelsFontAndColour) {
  load();
  const auto& label = controller->albumLabel;
  label->setStringValue(std::string(60, 'x'));
  const auto plain = label->attributedStringValue();
  controller->scrollField(label);
  const auto doubled = label->attributedStringValue();
  // 60 characters, one space and 60 characters again make 121. The single run checked next means
  // that the joining space carries the same attributes as the text.
  ASSERT_EQ(doubled->length(), 121u);
  ASSERT_EQ(doubled->runs().size(), 1u);
  EXPECT_EQ(doubled->runs().front().attributes, plain->runs().front().attributes);
  EXPECT_EQ(doubled->runs().front().attributes.font, label->font());
}

TEST_F(MarqueeTest, TheEmptyValueNeverScrolls) {
  // A root of 166 leaves 166 - 166 = 0 for the holder, so any visible text would be too wide. The
  // empty value must stay empty and not turn into the lone space that doubling would give.
  load(166);  // a holder of no width at all
  controller->titleLabel->setStringValue("");
  controller->scrollField(controller->titleLabel);
  EXPECT_EQ(controller->titleLabel->stringValue(), "");
}

TEST_F(MarqueeTest, StartScrollingShowsTheStoredValuesAndScrollsTheWideOnes) {
  const std::string wide(70, 'W');
  writeState(R"({"title": ")" + wide + R"(", "album": "Short"})");
  load();
  advanceTo(0.5);
  // Confirms that 70 wide letters really overflow the holder at the default size, without which
  // the rest of the test would prove nothing.
  ASSERT_EQ(controller->titleLabel->stringValue(), wide + " " + wide);
  controller->titleLabel->setStringValue("hand-set");
  controller->albumLabel->setStringValue("hand-set");
  controller->artistLabel->setStringValue("hand-set");

  advanceTo(1.0);
  EXPECT_EQ(controller->titleLabel->stringValue(), wide + " " + wide);
  EXPECT_EQ(controller->albumLabel->stringValue(), "Short");
  EXPECT_EQ(controller->artistLabel->stringValue(), "");  // none stored
}

TEST_F(MarqueeTest, StartScrollingBeforeAnyValueEmptiesTheLabels) {
  load();
  controller->titleLabel->setStringValue(std::string(70, 'W'));
  // Called directly and without advancing the clock, so no poll has stored a value yet and the
  // wide text set by hand is replaced by nothing.
  controller->startScrolling(nullptr);
  for (const auto& label :
       {controller->titleLabel, controller->artistLabel, controller->albumLabel}) {
    EXPECT_EQ(label->stringValue(), "");
  }
}

// A holder that changes width with no new value re-measures nothing.
TEST_F(MarqueeTest, AWiderHolderDoesNotUndoAPass) {
  const std::string wide(30, 'W');
  writeState(R"({"title": ")" + wide + "\"}");
  load();
  advanceTo(1.0);  // past startScrolling, which does re-measure
  ASSERT_EQ(controller->titleLabel->stringValue(), wide + " " + wide);
  // The holder now has 2000 - 166 = 1834 points. The polls up to 3.0 find the same title in the
  // file and leave the doubled text alone.
  layOut(2000);
  advanceTo(3.0);
  EXPECT_EQ(controller->titleLabel->stringValue(), wide + " " + wide);
}

}  // namespace
}  // namespace widget_test
