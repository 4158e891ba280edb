/*
 * Puts AppKit-style drawing on top of a QPainter. Callers find the active context through one
 * global pointer, which CurrentScope swaps and puts back, and each call then turns user-space
 * geometry into painter calls. Fill colour, flip and font smoothing live beside the painter's own
 * state, so saving and restoring must move both stacks in step.
 */
#include "platform/appkit/drawing/GraphicsContext.h"

#include <QImage>
#include <QPainter>

#include "platform/appkit/drawing/Font.h"
#include "platform/appkit/drawing/ShapedText.h"

namespace appkit {

namespace {
GraphicsContext* gCurrentContext = nullptr;

QRectF toQRect(const foundation::Rect& rect) {
  return QRectF(rect.x(), rect.y(), rect.width(), rect.height());
}
}  // namespace

GraphicsContext::GraphicsContext(QPainter& painter, double backingScaleFactor)
    : painter_(&painter), backingScaleFactor_(backingScaleFactor) {}

GraphicsContext* GraphicsContext::currentContext() {
  return gCurrentContext;
}

void GraphicsContext::setCurrentContext(GraphicsContext* context) {
  gCurrentContext = context;
}

// The old pointer is read in the initialiser, before the body overwrites it; nested scopes must
// end in reverse order to unwind correctly.
GraphicsContext::CurrentScope::CurrentScope(GraphicsContext& context) : previous_(gCurrentContext) {
  gCurrentContext = &context;
}

GraphicsContext::CurrentScope::~CurrentScope() {
  gCurrentContext = previous_;
}

void GraphicsContext::saveGraphicsState() {
  painter_->save();
  savedStates_.push_back(state_);
}

void GraphicsContext::restoreGraphicsState() {
  // An unmatched restore stops here, before it could pop a painter state that some other code
  // saved.
  if (savedStates_.empty()) return;
  painter_->restore();
  state_ = savedStates_.back();
  savedStates_.pop_back();
}

void GraphicsContext::fillRect(const foundation::Rect& rect) {
  if (rect.isEmpty()) return;
  // Source mode writes the colour's alpha as well, so a translucent fill replaces the pixels
  // instead of blending with them.
  const auto mode = painter_->compositionMode();
  painter_->setCompositionMode(QPainter::CompositionMode_Source);
  painter_->fillRect(toQRect(rect), state_.fillColor.qcolor());
  painter_->setCompositionMode(mode);
}

void GraphicsContext::clipToRect(const foundation::Rect& rect) {
  // Intersecting means a clip can only shrink; a wider one comes back through
  // restoreGraphicsState.
  painter_->setClipRect(toQRect(rect), Qt::IntersectClip);
}

void GraphicsContext::drawString(const QString& text, foundation::Point baselineOrigin,
                                 const Font& font, const Color& color) {
  if (text.isEmpty()) return;
  QFont qfont = font.qfont();
  if (!state_.allowsFontSmoothing) {
    qfont.setStyleStrategy(
        QFont::StyleStrategy(qfont.styleStrategy() | QFont::NoSubpixelAntialias));
  }
  // Qt sizes fonts in whole pixels, so the font is drawn at a whole-pixel
  // multiple of its size and scaled down; in an unflipped space the scale
  // also turns the glyphs upright.
  const double scale = font.qfontScale();
  painter_->save();
  // Translating before scaling keeps the origin in user-space units.
  painter_->translate(baselineOrigin.x, baselineOrigin.y);
  painter_->scale(scale, state_.flipped ? scale : -scale);
  painter_->setPen(color.qcolor());
  // Shaped lines take their direction from their text, as a painter left
  // at its automatic direction (ours always are) does.
  const auto shaped = painter_->layoutDirection() == Qt::LayoutDirectionAuto
                          ? ShapedText::of(text, qfont)
                          : nullptr;
  if (shaped) {
    shaped->draw(*painter_);
  } else {
    painter_->setFont(qfont);
    painter_->drawText(QPointF(0.0, 0.0), text);
  }
  painter_->restore();
}

void GraphicsContext::drawImage(const QImage& image, const foundation::Rect& rect) {
  if (image.isNull() || rect.isEmpty()) return;
  painter_->save();
  if (state_.flipped) {
    painter_->translate(rect.x(), rect.y());
  } else {
    // Moves to the top edge and reverses y: with y 10 and height 20, the image's top row lands at
    // 30 and its bottom at 10.
    painter_->translate(rect.x(), rect.maxY());
    painter_->scale(1.0, -1.0);
  }
  painter_->drawImage(QRectF(0.0, 0.0, rect.width(), rect.height()), image);
  painter_->restore();
}

void rectFill(const foundation::Rect& rect) {
  if (auto* context = GraphicsContext::currentContext()) context->fillRect(rect);
}

}  // namespace appkit
