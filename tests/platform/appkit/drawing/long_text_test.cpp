// Long lines are measured and drawn piece by piece; they must measure and
// look as the whole line shaped at once does.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/appkit/drawing/AttributedString.h"
#include "platform/appkit/drawing/Font.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/drawing/LongText.h"
#include "platform/appkit/drawing/LongTextLayout.h"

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
};

std::vector<Sample> samples() {
  return {
      {"Latin", repeated("Sehr langer Titel %1 mit Worten, ", 6000)},
      {"CJK", repeated(QString::fromUtf8("夜に駆ける月亮代表我的心봄날%1"), 6000)},
      {"Arabic", repeated(QString::fromUtf8("أغنية الحب %1 عن الوطن "), 6000)},
      // Both directions, in runs of a word or two and of whole sentences,
      // with numbers after each kind of letter.
      {"mixed words", repeated(QString::fromUtf8("Song %1 أغنية الحب (live) "), 6000)},
      {"mixed sentences",
       repeated(QString::fromUtf8("أغنية الحب عن الوطن %1، طويلة جدا جدا. Then a long Latin "
                                  "sentence, with words %1 and more words; "),
                6000)},
  };
}

// The line drawn into a 600 by 40 image, either way, with the part of it
// from `along` points on showing.
QImage draw(const QString& text, const Font& font, bool wholeLine, double along = 0) {
  QImage image(600, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  GraphicsContext context(painter, 1.0);
  context.setFlipped(true);
  const Color black = Color::colorWithDeviceWhite(0, 1);
  if (wholeLine) {
    context.drawString(text, {-along, 28}, font, black);
  } else {
    drawLongText(context, text, {-along, 28}, font, black);
  }
  return image;
}

TEST(LongTextTest, MeasuresAsTheWholeLineDoes) {
  const Font font = Font::fontWithName("HelveticaNeue-Medium", 13.5);
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    ASSERT_TRUE(isLongText(sample.text));
    const double whole = font.widthOfString(sample.text);
    EXPECT_NEAR(longTextWidth(sample.text, font), whole, whole * 1e-4);
  }
}

TEST(LongTextTest, DrawsAsTheWholeLineDoes) {
  const Font font = Font::fontWithName("HelveticaNeue-Medium", 13.5);
  for (const Sample& sample : samples()) {
    // At the line's left end, and deep inside it, past the first runs.
    for (const double along : {0.0, 20000.0}) {
      SCOPED_TRACE(testing::Message() << sample.name << " from " << along);
      const QImage whole = draw(sample.text, font, true, along);
      const QImage pieces = draw(sample.text, font, false, along);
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
}

TEST(LongTextTest, OnlyLinesLongerThanTheBoundAreCut) {
  EXPECT_FALSE(isLongText(QString(kLongTextLength, QChar('x'))));
  EXPECT_TRUE(isLongText(QString(kLongTextLength + 1, QChar('x'))));
}

// A line of about 900 KiB that mixes both directions: measuring it shapes
// no more than its first kEagerShapedLength characters, and drawing shapes
// only as far as what is drawn; measuring or drawing it again shapes
// nothing.
TEST(LongTextTest, TheWorkIsBoundedByWhatIsDrawn) {
  const Font font = Font::fontWithName("HelveticaNeue-Medium", 13.5);
  const QString line = repeated(QString::fromUtf8("Song %1 أغنية الحب (live) "), 450'000);
  const auto shaped = [](const std::function<void()>& work) {
    const std::uint64_t before = longTextPiecesShaped();
    work();
    return longTextPiecesShaped() - before;
  };
  double width = 0;
  const auto measuring = shaped([&] { width = longTextWidth(line, font); });
  // A piece is a word or more: the first 16384 characters hold a few
  // thousand at most, the line tens of thousands.
  EXPECT_GT(measuring, 0u);
  EXPECT_LT(measuring, static_cast<std::uint64_t>(kEagerShapedLength / 4));
  EXPECT_EQ(shaped([&] { longTextWidth(line, font); }), 0u);
  EXPECT_EQ(shaped([&] { draw(line, font, false); }), 0u) << "its left end is shaped already";

  // A twentieth along: the pieces up to what is drawn, in proportion.
  const double along = width / 20;
  const auto far = shaped([&] { draw(line, font, false, along); });
  EXPECT_GT(far, 0u);
  const double piecesAPoint = static_cast<double>(measuring) /
                              (width * kEagerShapedLength / static_cast<double>(line.size()));
  EXPECT_LT(static_cast<double>(far), 1.5 * piecesAPoint * (along + 600));
  EXPECT_EQ(shaped([&] { draw(line, font, false, along); }), 0u);

  // The estimate past what is shaped follows the line's length.
  EXPECT_NEAR(longTextWidth(line + line, font), 2 * width, width * 0.01);
}

// Sequences that never allow a cut are still cut, so no kind of text is
// shaped whole and a piece is never much wider than what is drawn: at a
// grapheme boundary where one comes (after a joiner between letters), else
// between code points once longer than any real grapheme, but never inside a
// surrogate pair.
TEST(LongTextTest, SequencesThatNeverBreakAreCutIntoBoundedPieces) {
  const Font font = Font::fontWithName("HelveticaNeue-Medium", 13.5);
  const struct {
    const char* name;
    QString text;
    qsizetype longestPiece;
    bool cutsBetweenGraphemes;
  } cases[] = {
      // A piece with no space in it is at most 128 units (and the rest of a pair).
      {"emoji joined", QString::fromUtf8("👩\u200D").repeated(100'000), 129, false},
      {"letters joined", QString::fromUtf8("a\u200D").repeated(150'000), 129, true},
      {"marks on a letter", "e" + QString(300'000, QChar(0x301)), 129, false},
      {"one emoji over and over", QString::fromUtf8("👩").repeated(150'000), 129, false},
      {"words", repeated("Sehr langer Titel %1 mit Worten, ", 300'000), 512, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LongTextLayout layout(c.text, font);
    const auto [first, last] = layout.piecesBetween(0, 1e12);
    ASSERT_GT(last - first, 100u);
    qsizetype covered = 0;
    for (std::size_t k = first; k < last; ++k) {
      const auto& piece = layout.piece(k);
      EXPECT_EQ(piece.start, covered) << k;
      EXPECT_LE(piece.length, c.longestPiece) << k;
      EXPECT_FALSE(c.text[piece.start].isLowSurrogate()) << k;
      if (c.cutsBetweenGraphemes && piece.start > 0) {
        EXPECT_EQ(c.text[piece.start], QChar('a')) << k;
      }
      covered += piece.length;
    }
    EXPECT_EQ(covered, c.text.size());
  }
}

// A line that begins with one laid out already takes over its settled runs:
// the doubled text and "V and a space" lay out exactly as made afresh.
TEST(LongTextTest, ALineThatBeginsWithAnotherLaysOutAsIfMadeAfresh) {
  const Font font = Font::systemFontOfSize(12.5);
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    LongTextLayout value(sample.text, font);
    for (const QString& longer : {sample.text + " ", sample.text + " " + sample.text}) {
      LongTextLayout reused(longer, font, &value);
      LongTextLayout afresh(longer, font);
      const auto [first, last] = afresh.piecesBetween(-1, 1e9);
      ASSERT_EQ(reused.piecesBetween(-1, 1e9), std::make_pair(first, last));
      for (std::size_t i = first; i < last; ++i) {
        ASSERT_EQ(reused.piece(i).start, afresh.piece(i).start) << i;
        ASSERT_EQ(reused.piece(i).length, afresh.piece(i).length) << i;
        ASSERT_EQ(reused.piece(i).rightToLeft, afresh.piece(i).rightToLeft) << i;
        ASSERT_EQ(reused.leftOf(i), afresh.leftOf(i)) << i;
      }
      EXPECT_EQ(reused.width(), afresh.width());
    }
  }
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
