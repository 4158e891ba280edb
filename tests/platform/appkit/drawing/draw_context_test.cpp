/*
 * Draws fills and gradients through a GraphicsContext onto small in-memory images and reads pixels
 * back to check colour, clipping, saved state and gradient direction. A drawing test builds a
 * Canvas, wraps its painter in a context, makes that context current with a CurrentScope, draws,
 * and calls finished() before it looks at pixels. The scope is needed because setFill, rectFill
 * and drawInRect take no context argument and so depend on the current one. Colour components and
 * gradient locations are also checked directly, without drawing.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "platform/appkit/drawing/Color.h"
#include "platform/appkit/drawing/Gradient.h"
#include "platform/appkit/drawing/GraphicsContext.h"

using appkit::Color;
using appkit::GraphicsContext;
using foundation::Rect;

namespace {
// A painter over a fresh image, with user space in points, y down.
struct Canvas {
  explicit Canvas(int width, int height, QColor background = Qt::transparent)
      : image(width, height, QImage::Format_ARGB32_Premultiplied) {
    // A new QImage holds uninitialised memory, so it is filled before painting starts; pixels that
    // a test leaves alone then read as the background.
    image.fill(background);
    painter.begin(&image);
  }
  // Ends the painter before handing out the image, so call it once, after the last drawing call.
  QImage finished() {
    painter.end();
    return image;
  }
  // Declared before the painter and therefore destroyed after it: a QPainter must not outlive the
  // image it paints on.
  QImage image;
  QPainter painter;
};

// One channel is enough, because the gradients read through this use opaque DeviceWhite colours,
// where red, green and blue are equal.
int grey(const QImage& image, int x, int y) {
  return qRed(image.pixel(x, y));
}
}  // namespace

TEST(DrawContextTest, CurrentContextNestsAndIsNullOutsideDrawing) {
  Canvas canvas(4, 4);
  GraphicsContext outer(canvas.painter, 1.0);
  GraphicsContext inner(canvas.painter, 2.0);
  EXPECT_EQ(GraphicsContext::currentContext(), nullptr);
  {
    GraphicsContext::CurrentScope a(outer);
    EXPECT_EQ(GraphicsContext::currentContext(), &outer);
    {
      // Scopes end in reverse order, so leaving this block must bring back the outer context, not
      // null.
      GraphicsContext::CurrentScope b(inner);
      EXPECT_EQ(GraphicsContext::currentContext(), &inner);
    }
    EXPECT_EQ(GraphicsContext::currentContext(), &outer);
    EXPECT_EQ(GraphicsContext::currentContext()->graphicsPort(), &canvas.painter);
  }
  EXPECT_EQ(GraphicsContext::currentContext(), nullptr);
}

TEST(DrawContextTest, RectFillReplacesWhatWasThereWithTheFillColour) {
  Canvas canvas(4, 4, QColor(255, 0, 0));
  GraphicsContext context(canvas.painter, 1.0);
  GraphicsContext::CurrentScope current(context);
  Color::colorWithDeviceWhite(1.0f, 0.5f).setFill();
  appkit::rectFill(Rect(0, 0, 2, 4));
  const QImage image = canvas.finished();
  // Half-transparent white replaces the red: blending would leave red in it.
  const QColor filled = QColor::fromRgba(image.pixel(0, 0));
  // An alpha of 0.5 is 127.5 of 255, so either neighbouring level is accepted.
  EXPECT_NEAR(filled.alpha(), 128, 1);
  // Blending half white over the red would give about 255 red but 128 green; equal channels show
  // that the red is gone.
  EXPECT_EQ(qGreen(image.pixel(0, 0)), qRed(image.pixel(0, 0)));
  EXPECT_EQ(image.pixel(3, 0), qRgb(255, 0, 0));
}

TEST(DrawContextTest, SaveAndRestoreBringBackFillFlipSmoothingAndClip) {
  Canvas canvas(4, 1);
  GraphicsContext context(canvas.painter, 1.0);
  GraphicsContext::CurrentScope current(context);
  const Color red = Color::colorWithDeviceRed(1, 0, 0, 1);
  const Color blue = Color::colorWithDeviceRed(0, 0, 1, 1);
  context.setFillColor(red);
  // Red is set before the save and everything below changes after it, so the restore has to undo
  // the colour, the flip, the smoothing and the clip together.
  context.saveGraphicsState();
  context.setFillColor(blue);
  context.setFlipped(true);
  context.setAllowsFontSmoothing(false);
  context.clipToRect(Rect(0, 0, 1, 1));
  appkit::rectFill(Rect(0, 0, 4, 1));  // only the first pixel, clipped
  context.restoreGraphicsState();
  EXPECT_EQ(context.fillColor(), red);
  EXPECT_FALSE(context.isFlipped());
  EXPECT_TRUE(context.allowsFontSmoothing());
  appkit::rectFill(Rect(2, 0, 2, 1));  // no clip any more
  const QImage image = canvas.finished();
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
  // Column 1 lies outside the clip of the first fill and left of the second fill, so it must still
  // be transparent.
  EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
  // Column 3 was clipped away before the restore; red here shows both that the clip is gone and
  // that the restored colour is the one drawn with.
  EXPECT_EQ(image.pixel(3, 0), qRgb(255, 0, 0));
}

TEST(DrawContextTest, DeviceColoursKeepTheirSinglePrecisionComponents) {
  const Color white = Color::colorWithDeviceWhite(139 / 255.0f, 1.0f);
  EXPECT_EQ(white.colorSpace(), Color::ColorSpace::DeviceWhite);
  // Exact equality is intended: 139/255 has no exact binary form, so a detour through a
  // differently rounded component would show up here.
  EXPECT_EQ(white.whiteComponent(), 139 / 255.0f);
  const Color rgb = Color::colorWithDeviceRed(118 / 255.0f, 0.5f, 0.25f, 0.75f);
  EXPECT_EQ(rgb.colorSpace(), Color::ColorSpace::DeviceRGB);
  EXPECT_EQ(rgb.redComponent(), 118 / 255.0f);
  EXPECT_EQ(rgb.alphaComponent(), 0.75f);
  // An RGB colour has no white component to give, and asking for one throws instead of converting.
  EXPECT_THROW(rgb.whiteComponent(), std::logic_error);
  // Whole levels over 255 come out as those levels when drawn.
  EXPECT_EQ(Color::colorWithDeviceWhite(118 / 255.0f, 1).qcolor().red(), 118);
}

// A 5-point gradient from black to white; which edge gets black depends on
// the angle and on which way y counts in user space.
struct GradientCase {
  double angle;
  bool flipped;
  // Named as seen in the finished image, where row 0 is the top, whichever way user space counts
  // y.
  const char* blackEdge;
};

class GradientAngleTest : public testing::TestWithParam<GradientCase> {};

TEST_P(GradientAngleTest, FirstColourStartsAtTheEdgeTheAngleComesFrom) {
  const auto& param = GetParam();
  Canvas canvas(20, 20);
  // Makes y count up: user y 0 lands on the image's bottom edge at 20, and user y 20 on the top
  // edge at 0. Only this painter transform differs between the flipped and unflipped cases.
  if (!param.flipped) {
    canvas.painter.translate(0, 20);
    canvas.painter.scale(1, -1);
  }
  GraphicsContext context(canvas.painter, 1.0);
  GraphicsContext::CurrentScope current(context);
  appkit::Gradient({Color::colorWithDeviceWhite(0, 1), Color::colorWithDeviceWhite(1, 1)})
      .drawInRect(Rect(0, 0, 20, 20), param.angle);
  const QImage image = canvas.finished();
  // Samples the middle of each edge, so the axis the gradient runs along shows a large difference
  // and the other axis almost none.
  const int left = grey(image, 0, 10), right = grey(image, 19, 10);
  const int top = grey(image, 10, 0), bottom = grey(image, 10, 19);
  const std::string edge = param.blackEdge;
  if (edge == "left" || edge == "right") {
    EXPECT_NEAR(top, bottom, 2);
    EXPECT_EQ(edge == "left", left < right) << left << " " << right;
    // Over 20 pixels the first centre is at 0.5/20, a grey of about 6, and the last at 19.5/20,
    // about 249; the bounds leave some room around those.
    EXPECT_LT(std::min(left, right), 16);
    EXPECT_GT(std::max(left, right), 239);
  } else {
    EXPECT_NEAR(left, right, 2);
    EXPECT_EQ(edge == "top", top < bottom) << top << " " << bottom;
    EXPECT_LT(std::min(top, bottom), 16);
    EXPECT_GT(std::max(top, bottom), 239);
  }
}

INSTANTIATE_TEST_SUITE_P(Angles, GradientAngleTest,
                         testing::Values(GradientCase{0.0, false, "left"},
                                         GradientCase{180.0, false, "right"},
                                         GradientCase{90.0, false, "bottom"},
                                         GradientCase{270.0, false, "top"},
                                         // y counts down in a flipped space
                                         GradientCase{270.0, true, "bottom"}));

TEST(DrawContextTest, GradientSpacesItsColoursEvenly) {
  const appkit::Gradient gradient(
      {Color::colorWithDeviceWhite(0, 1), Color::colorWithDeviceWhite(1, 1),
       Color::colorWithDeviceWhite(0, 1), Color::colorWithDeviceWhite(1, 1),
       Color::colorWithDeviceWhite(0, 1)});
  // Locations run from 0 to 1 over the gaps between colours: with five colours, index 1 is at 1/4
  // and index 4 at 4/4.
  EXPECT_DOUBLE_EQ(gradient.locationOfColor(1), 0.25);
  EXPECT_DOUBLE_EQ(gradient.locationOfColor(4), 1.0);
  // With 41 columns the centre of column 20 is at 20.5/41, exactly half way, while columns 10 and
  // 30 are at about 0.256 and 0.744, close to the white peaks.
  Canvas canvas(41, 1);
  GraphicsContext context(canvas.painter, 1.0);
  GraphicsContext::CurrentScope current(context);
  gradient.drawInRect(Rect(0, 0, 41, 1), 0.0);
  const QImage image = canvas.finished();
  // White peaks at a quarter and three quarters of the way, black between.
  EXPECT_GT(grey(image, 10, 0), 235);
  EXPECT_LT(grey(image, 20, 0), 20);
  EXPECT_GT(grey(image, 30, 0), 235);
}
