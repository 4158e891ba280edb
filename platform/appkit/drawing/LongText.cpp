#include "platform/appkit/drawing/LongText.h"

#include <QPaintDevice>
#include <QPainter>

#include "platform/appkit/drawing/Color.h"
#include "platform/appkit/drawing/Font.h"
#include "platform/appkit/drawing/GraphicsContext.h"

namespace appkit {

namespace {

// Shorter lines are shaped whole: that is exact and cheap enough.
constexpr qsizetype kLongTextLength = 2048;
// A piece ends only where the text around it says so, never at a count of
// characters from the line's start, so that the same words cut the same way
// wherever they stand: "V, a space, V" then reuses the pieces of V. A long
// word (or a script written without spaces) may be cut inside once this long,
// and must be cut when it reaches the longest length.
constexpr qsizetype kMinCutInsideWord = 64;
constexpr qsizetype kMaxPieceLength = 512;

bool isRightToLeft(QChar c) {
  switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
      return true;
    default:
      return false;
  }
}

bool isLeftToRight(QChar c) {
  switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirLRI:
      return true;
    default:
      return false;
  }
}

// Whether a piece may end before text[i]: never inside a surrogate pair,
// before a combining mark or after a joiner, which would change the glyphs.
bool mayBreakBefore(const QString& text, qsizetype i) {
  if (i <= 0 || i >= text.size()) return true;
  const QChar c = text[i];
  const QChar before = text[i - 1];
  return !c.isLowSurrogate() && !c.isMark() && before != QChar(0x200D) && c != QChar(0x200D);
}

// Calls piece(start, length) for each piece of `text`, in order, until it
// returns false.
template <class Piece>
void forEachPiece(const QString& text, Piece&& piece) {
  constexpr quint32 kSeed = 2166136261u;  // FNV-1a
  const qsizetype n = text.size();
  qsizetype start = 0;
  quint32 word = kSeed;
  bool pieceHasSpace = false;
  for (qsizetype i = 1; i <= n; ++i) {
    const QChar before = text[i - 1];
    word = (word ^ before.unicode()) * 16777619u;
    if (before == QChar(' ')) pieceHasSpace = true;
    bool cut = i == n;
    if (!cut && mayBreakBefore(text, i)) {
      const QChar next = text[i];
      if (before == QChar(' ') && next != QChar(' ')) {
        // About one word in eight ends a piece, chosen by the word itself.
        cut = (word >> 7) % 8 == 0;
        word = kSeed;
      } else if (before != QChar(' ') && next != QChar(' ') && !pieceHasSpace &&
                 i - start >= kMinCutInsideWord) {
        cut = ((before.unicode() * 31u + next.unicode()) * 2654435761u >> 16) % 32 == 0;
      }
      cut = cut || i - start >= kMaxPieceLength;
    }
    if (cut) {
      if (!piece(start, i - start)) return;
      start = i;
      pieceHasSpace = false;
    }
  }
}

}  // namespace

LongTextDirection longTextDirection(const QString& text) {
  if (text.size() <= kLongTextLength) return LongTextDirection::None;
  bool rightToLeft = false;
  bool leftToRight = false;
  for (const QChar c : text) {
    rightToLeft = rightToLeft || isRightToLeft(c);
    leftToRight = leftToRight || isLeftToRight(c);
    // Both directions in one line need the whole line's reordering.
    if (rightToLeft && leftToRight) return LongTextDirection::None;
  }
  return rightToLeft ? LongTextDirection::RightToLeft : LongTextDirection::LeftToRight;
}

double longTextWidth(const QString& text, const Font& font) {
  double width = 0.0;
  forEachPiece(text, [&](qsizetype start, qsizetype length) {
    width += font.widthOfWord(QStringView(text).mid(start, length).toString());
    return true;
  });
  return width;
}

void drawLongText(GraphicsContext& context, const QString& text, LongTextDirection direction,
                  foundation::Point baselineOrigin, const Font& font, const Color& color) {
  // What can show, in the current user space: the device, cut by the clip.
  QPainter& painter = *context.graphicsPort();
  const QPaintDevice* device = painter.device();
  QRectF visible = painter.worldTransform().inverted().mapRect(
      QRectF(0, 0, device->width() / device->devicePixelRatioF(),
             device->height() / device->devicePixelRatioF()));
  if (painter.hasClipping()) visible &= painter.clipBoundingRect();
  // A glyph may reach a little past its advance, so neighbours are drawn too.
  const double slack = font.pointSize();
  const bool rightToLeft = direction == LongTextDirection::RightToLeft;

  // Right to left, the first piece stands at the right end and each next one
  // to the left of it, each laid out right to left in itself.
  const Qt::LayoutDirection savedDirection = painter.layoutDirection();
  painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
  double edge = rightToLeft ? baselineOrigin.x + longTextWidth(text, font) : baselineOrigin.x;
  forEachPiece(text, [&](qsizetype start, qsizetype length) {
    if (rightToLeft ? edge < visible.left() - slack : edge > visible.right() + slack) return false;
    const QString piece = QStringView(text).mid(start, length).toString();
    const double width = font.widthOfWord(piece);
    const double left = rightToLeft ? edge - width : edge;
    if (left + width + slack >= visible.left() && left - slack <= visible.right()) {
      context.drawString(piece, {left, baselineOrigin.y}, font, color);
    }
    edge = rightToLeft ? left : edge + width;
    return true;
  });
  painter.setLayoutDirection(savedDirection);
}

}  // namespace appkit
