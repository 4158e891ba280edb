#include <gtest/gtest.h>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/drawing/Font.h"
#include "tests/platform/appkit/draw_test_support.h"

using appkit::inkBounds;

using appkit::Font;

namespace {
// The installed face itself, read from its file at a fractional size: an
// oracle for metrics that does not go through Font.
QRawFont interFile(const char* style, double pixelSize) {
  const QString path = QString("/usr/share/fonts/opentype/inter/Inter-%1.otf").arg(style);
  QRawFont raw(path, pixelSize, QFont::PreferNoHinting);
  EXPECT_TRUE(raw.isValid()) << "fonts-inter is not installed: " << path.toStdString();
  return raw;
}
}  // namespace

TEST(FontTest, APointIsOneLogicalPixelAtEveryScale) {
  const Font font = Font::fontWithName("Inter-Medium", 13.5);
  const QRawFont oracle = interFile("Medium", 13.5);
  EXPECT_NEAR(font.ascender(), oracle.ascent(), 0.01);
  EXPECT_NEAR(-font.descender(), oracle.descent(), 0.01);
  // Whole-pixel rounding would make 13.5 measure as 14.
  EXPECT_NEAR(font.widthOfString("Hello world") * 2.0,
              Font::fontWithName("Inter-Medium", 27).widthOfString("Hello world"), 1e-6);

  // Capital letters drawn at scale 1 and 2 stand as tall as the face's cap
  // height at 13.5 logical pixels, in device pixels.
  for (double scale : {1.0, 2.0}) {
    auto label = std::make_shared<appkit::TextField>();
    label->setBezeled(false);
    label->setFont(font);
    label->setStringValue("HHHH");
    label->setFrame(appkit::Rect(0, 0, 60, 20));
    const QRect ink = inkBounds(appkit::renderViewToImage(*label, scale));
    EXPECT_NEAR(ink.height(), oracle.capHeight() * scale, 1.0) << "scale " << scale;
  }
}

struct FaceCase {
  const char* name;
  const char* family;
  int weight;
  bool italic;
};

class FontFaceTest : public testing::TestWithParam<FaceCase> {};

TEST_P(FontFaceTest, NamesResolveToAnInstalledFace) {
  const auto& param = GetParam();
  const Font font = Font::fontWithName(param.name, 12.5);
  const QFontInfo info(font.qfont());
  EXPECT_EQ(info.family().toStdString(), param.family);
  EXPECT_EQ(info.weight(), param.weight);
  EXPECT_EQ(info.italic(), param.italic);
  EXPECT_EQ(font.fontName(), param.name);
  EXPECT_EQ(font.pointSize(), 12.5);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FontFaceTest,
    testing::Values(
        // Not installed: the neo-grotesque sans at the weight the name asks for.
        FaceCase{"HelveticaNeue-Medium", "Inter", QFont::Medium, false},
        FaceCase{"NoSuchFace-BoldItalic", "Inter", QFont::Bold, true},
        FaceCase{"NoSuchFace", "Inter", QFont::Normal, false},
        // Installed: by PostScript-style name or by family name.
        FaceCase{"DejaVuSans-Bold", "DejaVu Sans", QFont::Bold, false},
        FaceCase{"DejaVu Sans Mono", "DejaVu Sans Mono", QFont::Normal, false},
        FaceCase{"Inter-SemiBold", "Inter", QFont::DemiBold, false}));

TEST(FontTest, SystemFontIsInterRegular) {
  const Font font = Font::systemFontOfSize(12.5);
  const QFontInfo info(font.qfont());
  EXPECT_EQ(info.family().toStdString(), "Inter");
  EXPECT_EQ(info.weight(), QFont::Normal);
  EXPECT_EQ(font.familyName(), "Inter");
  EXPECT_NEAR(font.ascender(), interFile("Regular", 12.5).ascent(), 0.01);
}

TEST(FontTest, SizesThatAreNoMultipleOfAHalfStayCloseToExact) {
  const Font font = Font::systemFontOfSize(13.3);
  EXPECT_NEAR(font.ascender(), interFile("Regular", 13.3).ascent(), 0.02);
}

// Emoji that Inter lacks are drawn from the colour emoji face, ahead of the
// monochrome Symbola that the desktop's fallbacks would pick: the glyph's
// pixels are coloured, not grey, at every scale.
TEST(FontTest, EmojiAreDrawnInColour) {
  const auto saturated = [](const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = QColor::fromRgba(image.pixel(x, y));
        if (c.alpha() > 128 && c.hsvSaturation() > 100) ++count;
      }
    }
    return count;
  };
  for (double scale : {1.0, 2.0}) {
    auto label = std::make_shared<appkit::TextField>();
    label->setBezeled(false);
    label->setFont(Font::fontWithName("Inter-Medium", 13.5));
    label->setTextColor(appkit::Color::colorWithDeviceWhite(1.0f, 1.0f));
    label->setStringValue("Sunny \U0001F31E Days \U0001F3B8");
    label->setFrame(appkit::Rect(0, 0, 140, 20));
    const QImage image = appkit::renderViewToImage(*label, scale);
    // Two glyphs of some 13 by 13 points, mostly coloured; Symbola's would be white.
    EXPECT_GT(saturated(image), 100 * scale * scale)
        << "scale " << scale << ": is fonts-noto-color-emoji installed (scripts/setup)?";
  }
}
