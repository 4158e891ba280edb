// Short lines are shaped once and kept: they must measure and draw exactly
// as Qt's own calls do, and a line is shaped once whatever it is drawn in.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include "platform/appkit/drawing/AttributedString.h"
#include "platform/appkit/drawing/Font.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/drawing/ShapedText.h"

namespace appkit {
namespace {

// Converts for the context's side of the comparison; the result is opaque whatever the alpha of
// the given colour.
Color colourOf(const QColor& c) {
  return Color::colorWithDeviceRed(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f);
}

struct Drawn {
  QString text;
  double scale;
  // Whether user space counts y down, as the painter does.
  bool flipped;
};

// The text drawn at `scale` device pixels a point, by Qt directly or
// through the context, as the widget's labels are.
QImage draw(const Drawn& drawn, const Font& font, bool throughQt) {
  // The canvas is 320 by 40 points at either scale; the device pixel ratio lets both ways of
  // drawing use the same point coordinates.
  QImage image(int(320 * drawn.scale), int(40 * drawn.scale), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(drawn.scale);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // Set before the two ways part, so that a difference in antialiasing cannot come from the
  // painter's setup.
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const QColor grey(200, 205, 210);
  if (throughQt) {
    painter.translate(10.25, 28.5);
    const double scale = font.qfontScale();
    // The QFont is drawn through qfontScale() to reach the font's real size. In an unflipped space
    // y is negated too, so the glyphs stand upside down in this image, and the context has to
    // match that.
    painter.scale(scale, drawn.flipped ? scale : -scale);
    painter.setFont(font.qfont());
    painter.setPen(grey);
    painter.drawText(QPointF(0, 0), drawn.text);
  } else {
    GraphicsContext context(painter, drawn.scale);
    context.setFlipped(drawn.flipped);
    context.drawString(drawn.text, {10.25, 28.5}, font, colourOf(grey));
  }
  return image;
}

TEST(ShapedTextTest, MeasuresAndDrawsAsQtsOwnCallsDo) {
  const Font title = Font::fontWithName("HelveticaNeue-Medium", 13.5);
  const Font label = Font::systemFontOfSize(13);
  // Covers digits and signs, kerning pairs, mixed directions, scripts and emoji that may need
  // fallback fonts, and tab, newline and line separator inside a single line.
  const QString texts[] = {
      "1:42",
      "-2:03",
      "AV Ta We office",
      QString::fromUtf8("أغنية الحب 12، then Latin words 3"),
      QString::fromUtf8("(مرحبا) 1:42"),
      QString::fromUtf8("始発電車の窓から 봄날"),
      QString::fromUtf8("Emoji 😀 ✨ here"),
      "tab\there and\nnewline",
      QString("line") + QChar::LineSeparator + "separated",
  };
  for (const Font& font : {title, label}) {
    for (const QString& text : texts) {
      const AttributedString string(text, TextAttributes{font, {}});
      // Compared exactly, not within a tolerance: the kept line must give the very width that Qt
      // measures, scaled in the same way.
      EXPECT_EQ(string.size().width,
                QFontMetricsF(font.qfont()).horizontalAdvance(text) * font.qfontScale())
          << text.toStdString();
      for (const double scale : {1.0, 2.0}) {
        for (const bool flipped : {true, false}) {
          const Drawn drawn{text, scale, flipped};
          // Compares whole images, so a single differing pixel fails the case.
          EXPECT_EQ(draw(drawn, font, false), draw(drawn, font, true))
              << text.toStdString() << " at " << scale << (flipped ? " flipped" : "");
        }
      }
    }
  }
}

TEST(ShapedTextTest, ALineIsShapedOnceForItsMeasureAndEveryDrawingInAnyColour) {
  const Font font = Font::systemFontOfSize(13);
  // The count below needs a text that has not been shaped earlier in this process, so keep it
  // unlike the texts of other tests.
  const QString text = "7:31 of a line seen once";
  // The counter also includes lines shaped by earlier tests, so only differences from this value
  // are meaningful.
  const std::uint64_t before = ShapedText::linesShaped();
  const AttributedString string(text, TextAttributes{font, {}});
  const double width = string.size().width;
  QImage image(400, 30, QImage::Format_ARGB32_Premultiplied);
  for (const QColor colour : {QColor(255, 0, 0), QColor(0, 0, 255)}) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    GraphicsContext context(painter, 1.0);
    context.setFlipped(true);
    context.drawString(text, {0, 20}, font, colourOf(colour));
    painter.end();
    // The kept line has no colour of its own: each drawing is in its own.
    QColor darkest = Qt::white;
    // Keeps the last fully opaque pixel met, since glyph edges are only partly covered. If there
    // is none, white remains and the check below fails.
    for (int x = 0; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.alpha() == 255) darkest = pixel;
      }
    }
    EXPECT_EQ(darkest.rgb(), colour.rgb());
  }
  // One shaping serves the measurement and both drawings.
  EXPECT_EQ(ShapedText::linesShaped() - before, 1u);
  // This is a new AttributedString with equal text and font, so the reuse cannot depend on the
  // string object itself.
  EXPECT_EQ(AttributedString(text, TextAttributes{font, {}}).size().width, width);
  EXPECT_EQ(ShapedText::linesShaped() - before, 1u) << "the same text again shapes nothing";
}

}  // namespace
}  // namespace appkit
