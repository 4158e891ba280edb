/*
 * Measures, places and paints a tooltip without widgets. showText() turns the text into a window
 * size and a position, and paint() then draws background, border and text into a raster backing
 * store. Drawing needs an exposed window, so a hidden tooltip is only shown and its expose event
 * paints it, while a visible one is repainted at once. Measuring and drawing must use the same
 * font, flags and padding, or the text would wrap differently from the size worked out for it.
 */
#include "platform/appkit/desktop/ToolTipWindow.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QScreen>

#include "platform/appkit/desktop/ScreenPlacement.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/Font.h"

namespace appkit {

namespace {
constexpr double kPadding = 6.0;
constexpr double kWidestText = 360.0;
QFont toolTipFont() {
  QFont font = Font::systemFontOfSize(12).qfont();
  font.setPixelSize(12);
  return font;
}

constexpr int kTextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
}  // namespace

ToolTipWindow::ToolTipWindow() : backingStore_(this) {
  // The window is not visible yet, so this only fills in the colours.
  setAppearance(*Appearance::appearanceNamed(kAppearanceNameVibrantDark));
  setSurfaceType(QSurface::RasterSurface);
  setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  setTitle("vesk-today tooltip");
}

void ToolTipWindow::showText(std::string_view text, QPoint globalPosition, QScreen* onScreen) {
  text_ = QString::fromStdString(readableText(text));
  const QFontMetricsF metrics(toolTipFont());
  // Only the width limits the text; the height of 1e6 leaves room for as many lines as wrapping
  // makes.
  const QRectF needed = metrics.boundingRect(QRectF(0, 0, kWidestText, 1e6), kTextFlags, text_);
  // Rounded up so the last word is not squeezed onto another line: text 100.2 wide needs 112.2
  // with padding, so the window is 113 wide.
  const QSize size(int(std::ceil(needed.width() + 2 * kPadding)),
                   int(std::ceil(needed.height() + 2 * kPadding)));
  QPoint place = globalPosition;
  if (onScreen) {
    setScreen(onScreen);
    place = keptInside(place, size, onScreen->availableGeometry());
  }
  setGeometry(QRect(place, size));
  if (isVisible()) {
    paint();
  } else {
    show();
  }
}

void ToolTipWindow::setAppearance(const Appearance& appearance) {
  const Appearance::Palette& palette = appearance.palette();
  background_ = palette.toolTipBackground.qcolor();
  border_ = palette.toolTipBorder.qcolor();
  textColor_ = palette.toolTipText.qcolor();
  if (isVisible()) paint();
}

void ToolTipWindow::exposeEvent(QExposeEvent*) {
  if (isExposed()) paint();
}

void ToolTipWindow::paint() {
  if (!isExposed()) return;
  const QRect whole(QPoint(0, 0), size());
  // The store must have the window's size before painting begins, as showText() may have changed
  // it.
  backingStore_.resize(size());
  backingStore_.beginPaint(QRegion(whole));
  {
    // The inner scope destroys the painter before endPaint(), which must not find one still active
    // on the store.
    QPainter painter(backingStore_.paintDevice());
    painter.fillRect(whole, background_);
    painter.setPen(border_);
    // Half a unit inwards centres the one-unit pen on the outermost row and column instead of
    // across the window's edge.
    painter.drawRect(QRectF(0.5, 0.5, whole.width() - 1.0, whole.height() - 1.0));
    painter.setPen(textColor_);
    painter.setFont(toolTipFont());
    painter.drawText(
        QRectF(kPadding, kPadding, whole.width() - 2 * kPadding, whole.height() - 2 * kPadding),
        kTextFlags, text_);
  }
  backingStore_.endPaint();
  backingStore_.flush(QRegion(whole));
}

}  // namespace appkit
