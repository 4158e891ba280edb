// Long lines are measured and drawn piece by piece; they must measure and
// look as the whole line shaped at once does.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

#include "platform/appkit/drawing/AttributedString.h"
#include "platform/appkit/drawing/Font.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/drawing/LongText.h"

namespace appkit {
namespace {

QString repeated(const QString& words, qsizetype length) {
  QString text;
  for (int i = 0; text.size() < length; ++i) text += words.arg(i);
  return text;
}

struct Sample {
  const char* name;
  QString text;
  LongTextDirection direction;
};

std::vector<Sample> samples() {
  return {
      {"Latin", repeated("Sehr langer Titel %1 mit Worten, ", 6000),
       LongTextDirection::LeftToRight},
      {"CJK", repeated(QString::fromUtf8("夜に駆ける月亮代表我的心봄날%1"), 6000),
       LongTextDirection::LeftToRight},
      {"Arabic", repeated(QString::fromUtf8("أغنية الحب %1 عن الوطن "), 6000),
       LongTextDirection::RightToLeft},
  };
}

// The line drawn from x = 0 into a 600 by 40 image, either way.
QImage draw(const QString& text, const Font& font, bool wholeLine) {
  QImage image(600, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  GraphicsContext context(painter, 1.0);
  context.setFlipped(true);
  const Color black = Color::colorWithDeviceWhite(0, 1);
  if (wholeLine) {
    context.drawString(text, {0, 28}, font, black);
  } else {
    drawLongText(context, text, longTextDirection(text), {0, 28}, font, black);
  }
  return image;
}

TEST(LongTextTest, MeasuresAsTheWholeLineDoes) {
  const Font font = Font::fontWithName("HelveticaNeue-Medium", 13.5);
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    ASSERT_EQ(longTextDirection(sample.text), sample.direction);
    const double whole = font.widthOfString(sample.text);
    EXPECT_NEAR(longTextWidth(sample.text, font), whole, whole * 1e-4);
  }
}

TEST(LongTextTest, DrawsAsTheWholeLineDoes) {
  const Font font = Font::fontWithName("HelveticaNeue-Medium", 13.5);
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    // Right to left, the line's start is at its far right end; show that.
    const QImage whole = draw(sample.text, font, true);
    const QImage pieces = draw(sample.text, font, false);
    long inked = 0;
    long differing = 0;
    for (int y = 0; y < whole.height(); ++y) {
      for (int x = 0; x < whole.width(); ++x) {
        const int a = qAlpha(whole.pixel(x, y));
        const int b = qAlpha(pieces.pixel(x, y));
        inked += a > 0;
        differing += std::abs(a - b) > 96;
      }
    }
    EXPECT_GT(inked, 1000);
    // Glyphs land within a fraction of a pixel of where the whole line puts them.
    EXPECT_LT(differing, inked / 50) << inked << " inked";
  }
}

TEST(LongTextTest, MixedDirectionsAndShortLinesAreShapedWhole) {
  EXPECT_EQ(longTextDirection(repeated("short %1 ", 2000)), LongTextDirection::None);
  EXPECT_EQ(longTextDirection(repeated(QString::fromUtf8("Song %1 أغنية "), 6000)),
            LongTextDirection::None);
}

// The doubled text of a scrolling title starts its second copy one pass
// distance in, as the marquee relies on: to within the kerning of the space
// with the letter after it, which measuring "V and a space" cannot see even
// when shaped whole.
TEST(LongTextTest, TheSecondCopyStandsOnePassAlong) {
  const Font font = Font::systemFontOfSize(12.5);
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    const AttributedString value(sample.text, TextAttributes{font, std::nullopt});
    auto doubled = value.mutableCopy();
    doubled->mutableString().appendString(" ");
    const double pass = doubled->size().width;
    doubled->mutableString().appendString(value.string());
    EXPECT_NEAR(doubled->size().width, pass + value.size().width, 1.0);
  }
}

}  // namespace
}  // namespace appkit
