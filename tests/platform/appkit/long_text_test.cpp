#include <gtest/gtest.h>

#include <cmath>

#include "platform/appkit/Font.h"
#include "platform/appkit/TextField.h"
#include "platform/appkit/ViewRendering.h"
#include "tests/platform/appkit/draw_test_support.h"

using foundation::Rect;

namespace {
// A plain label far wider than its masking holder, as a 64 KiB title is.
struct LongTitle {
  explicit LongTitle(int repeats) {
    for (int i = 0; i < repeats; ++i) text += "Wide Title " + std::to_string(i) + " ";
    text += "END";
    label->setBezeled(false);
    label->setBordered(false);
    label->setDrawsBackground(false);
    label->setFont(appkit::Font::fontWithName("DejaVuSans", 13));
    label->setTextColor(appkit::Color::colorWithDeviceWhite(1.0f, 1.0f));
    label->setStringValue(text);
    width = label->intrinsicContentSize().width;
    root->setFrame(Rect(0, 0, 120, 20));
    holder->setFrame(Rect(10, 0, 100, 20));
    holder->setWantsLayer(true);
    holder->layer()->setMasksToBounds(true);
    holder->addSubview(label);
    root->addSubview(holder);
  }
  // The ink with the label moved so that it ends at the holder's right edge.
  QRect inkWithTheEndShown() {
    label->setFrame(Rect(100 - width, 0, width, 20));
    return inkBounds(appkit::renderViewToImage(*root, 1.0), 60);
  }
  std::string text;
  double width = 0;
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::View> holder = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::TextField> label = std::make_shared<appkit::TextField>();
};
}  // namespace

TEST(LongTextTest, ALineDrawnInPiecesEndsWhereItWasMeasuredToEnd) {
  // Short enough to be drawn whole, and long enough to be drawn in pieces.
  for (int repeats : {10, 2000}) {
    LongTitle title(repeats);
    ASSERT_GT(title.width, 100.0);
    const QRect ink = title.inkWithTheEndShown();
    ASSERT_FALSE(ink.isEmpty()) << repeats;
    // "END" finishes within the label's right padding, at the holder's right edge (x 110).
    EXPECT_GE(ink.right(), 100) << repeats;
    EXPECT_LE(ink.right(), 110) << repeats;
    EXPECT_EQ(ink.left(), 10) << "text fills the holder up to its left edge, " << repeats;
  }
}
