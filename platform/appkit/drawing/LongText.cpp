#include "platform/appkit/drawing/LongText.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/appkit/drawing/Color.h"
#include "platform/appkit/drawing/Font.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/drawing/LongTextLayout.h"

namespace appkit {

namespace {

// Layouts kept: a label's value, "the value and a space" and the doubled
// text, and one more.
constexpr std::size_t kKeptLayouts = 4;

// A layout and the strings known to hold its text. Each string is held, so
// its characters stay where they are and the same address means the same
// text: a frame finds its line without comparing a megabyte of it.
struct KeptLayout {
  std::unique_ptr<LongTextLayout> layout;
  std::vector<QString> sameText;

  bool isFor(const QString& text, const Font& font) {
    if (!(layout->font() == font) || layout->text().size() != text.size()) return false;
    for (const QString& known : sameText) {
      if (known.constData() == text.constData()) return true;
    }
    if (layout->text() != text) return false;
    constexpr std::size_t kKnownStrings = 4;
    if (sameText.size() == kKnownStrings) sameText.erase(sameText.begin());
    sameText.push_back(text);
    return true;
  }
};

// The layouts of the lines measured or drawn last, newest first. A new line
// that begins with a kept one takes over what its scan had settled.
LongTextLayout& layoutFor(const QString& text, const Font& font) {
  static std::vector<KeptLayout> kept;
  const auto found =
      std::find_if(kept.begin(), kept.end(), [&](KeptLayout& k) { return k.isFor(text, font); });
  if (found != kept.end()) {
    std::rotate(kept.begin(), found, found + 1);
    return *kept.front().layout;
  }
  const LongTextLayout* prefix = nullptr;
  for (const auto& k : kept) {
    const LongTextLayout& layout = *k.layout;
    if (layout.font() == font && layout.text().size() < text.size() &&
        (!prefix || layout.text().size() > prefix->text().size()) &&
        QStringView(text).startsWith(layout.text())) {
      prefix = &layout;
    }
  }
  KeptLayout made{std::make_unique<LongTextLayout>(text, font, prefix), {text}};
  if (kept.size() == kKeptLayouts) kept.pop_back();
  kept.insert(kept.begin(), std::move(made));
  return *kept.front().layout;
}

}  // namespace

bool isLongText(const QString& text) {
  return text.size() > kLongTextLength;
}

double longTextWidth(const QString& text, const Font& font) {
  return layoutFor(text, font).width();
}

void drawLongText(GraphicsContext& context, const QString& text, foundation::Point baselineOrigin,
                  const Font& font, const Color& color) {
  // What can show, in the current user space: the device, cut by the clip.
  QPainter& painter = *context.graphicsPort();
  const QPaintDevice* device = painter.device();
  QRectF visible = painter.worldTransform().inverted().mapRect(
      QRectF(0, 0, device->width() / device->devicePixelRatioF(),
             device->height() / device->devicePixelRatioF()));
  if (painter.hasClipping()) visible &= painter.clipBoundingRect();
  // A glyph may reach a little past its advance, so neighbours are drawn too.
  const double slack = font.pointSize();
  LongTextLayout& layout = layoutFor(text, font);
  const auto [first, last] = layout.piecesBetween(visible.left() - baselineOrigin.x - slack,
                                                  visible.right() - baselineOrigin.x + slack);
  const Qt::LayoutDirection savedDirection = painter.layoutDirection();
  for (std::size_t i = first; i < last; ++i) {
    const auto& piece = layout.piece(i);
    painter.setLayoutDirection(piece.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    context.drawString(QStringView(text).mid(piece.start, piece.length).toString(),
                       {baselineOrigin.x + layout.leftOf(i), baselineOrigin.y}, font, color);
  }
  painter.setLayoutDirection(savedDirection);
}

std::uint64_t longTextPiecesShaped() {
  return LongTextLayout::piecesShaped();
}

}  // namespace appkit
