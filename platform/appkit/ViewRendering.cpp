#include "platform/appkit/ViewRendering.h"

#include <cmath>
#include <typeinfo>

#include <QPainter>

#include "platform/appkit/ViewLayers.h"
#include "platform/appkit/WindowContext.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/quartz/Compositor.h"
#include "platform/quartz/PlusLighter.h"

namespace appkit {

namespace {
using AppearancePtr = std::shared_ptr<Appearance>;

// `dirty` is in the view's top-left based space; drawRect gets it in the
// view's own coordinates.
void drawOwnContent(View& view, GraphicsContext& context, const AppearancePtr& appearance,
                    const Rect& dirty) {
  // A plain view draws nothing of its own (View::drawRect is empty): no
  // state to save and clip for it, in every frame that passes over it.
  if (typeid(view) == typeid(View)) return;
  const Rect bounds = view.bounds();
  if (bounds.isEmpty()) return;
  Rect own = dirty.intersection(bounds);
  if (own.isEmpty()) return;
  if (!view.isFlipped())
    own = Rect(own.x(), bounds.height() - own.maxY(), own.width(), own.height());
  QPainter& painter = *context.graphicsPort();
  context.saveGraphicsState();
  context.clipToRect(bounds);
  if (!view.isFlipped()) {
    painter.translate(0.0, bounds.height());
    painter.scale(1.0, -1.0);
  }
  context.setFlipped(view.isFlipped());
  // Each view starts from the base appearance: what one view makes current
  // (a cell drawing in Aqua) holds for the rest of that view only.
  Appearance::setCurrentAppearance(appearance);
  view.drawRect(own);
  context.restoreGraphicsState();
}

// The view and its subviews without layers of their own, in the view's
// top-left based space; `dirty` is the part that needs drawing there.
// Vibrant views meet what lies behind them as the window's look says.
quartz::VibrancyBlend blendFor(const View& view) {
  const auto window = view.windowContext();
  return window ? window->vibrancyBlend() : quartz::VibrancyBlend::PlusLighter;
}

void drawContentTree(View& view, GraphicsContext& context, const AppearancePtr& appearance,
                     const Rect& dirty) {
  drawOwnContent(view, context, appearance, dirty);
  view.setNeedsDisplay(false);
  QPainter& painter = *context.graphicsPort();
  for (const auto& subview : view.subviews()) {
    View& s = *subview;
    if (s.isHidden() || s.layer()) continue;
    const Rect shown = s.presentationFrame();
    if (shown.intersection(dirty).isEmpty()) continue;
    context.saveGraphicsState();
    painter.translate(shown.x(), shown.y());
    if (s.allowsVibrancy()) {
      // Drawn whole, as the view draws it unclipped; only the part in view reaches the frame.
      const double scale = context.backingScaleFactor() > 0 ? context.backingScaleFactor() : 1.0;
      quartz::drawVibrant(painter, QRectF(0, 0, shown.width(), shown.height()), blendFor(s),
                          [&](QPainter& group) {
                            GraphicsContext groupContext(group, scale);
                            GraphicsContext::CurrentScope current(groupContext);
                            drawContentTree(s, groupContext, appearance, s.bounds());
                          });
      context.restoreGraphicsState();
      continue;
    }
    const Rect inSubview(dirty.x() - shown.x(), dirty.y() - shown.y(), dirty.width(),
                         dirty.height());
    drawContentTree(s, context, appearance, inSubview);
    context.restoreGraphicsState();
  }
}

AppearancePtr appearanceFor(const View& view) {
  const auto window = view.windowContext();
  return window && window->appearance() ? window->appearance() : Appearance::currentAppearance();
}
}  // namespace

void View::drawLayer(quartz::Layer&, QPainter& painter, const Rect& dirtyRect) {
  const auto previous = Appearance::currentAppearance();
  const double scale = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  GraphicsContext context(painter, scale);
  GraphicsContext::CurrentScope current(context);
  drawContentTree(*this, context, appearanceFor(*this), dirtyRect);
  Appearance::setCurrentAppearance(previous);
}

void drawViewHierarchy(View& view, QPainter& painter) {
  if (view.isHidden()) return;
  std::shared_ptr<quartz::Layer> root = view.layer();
  std::shared_ptr<quartz::Layer> standIn;
  if (!root) {
    standIn = quartz::Layer::layer();
    standIn->setDelegate(&view);
    standIn->setFrame(Rect(0, 0, view.frame().width(), view.frame().height()));
    root = standIn;
  } else if (!view.superview()) {
    root->setFrame(view.presentationFrame());
  }
  ViewLayers::bringInStep(view, *root);
  painter.save();
  painter.translate(-root->frame().x(), -root->frame().y());
  quartz::Compositor::drawTree(*root, painter);
  painter.restore();
  // The layers below go back to their own tree at its next display.
  if (standIn) standIn->setSublayers({});
}

void renderViewIntoImage(View& view, QImage& image) {
  image.fill(Qt::transparent);
  QPainter painter(&image);
  drawViewHierarchy(view, painter);
}

QImage renderViewToImage(View& view, double scale) {
  const Size size = view.frame().size;
  const int width = std::max(1, static_cast<int>(std::ceil(size.width * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil(size.height * scale)));
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(scale);
  renderViewIntoImage(view, image);
  return image;
}

}  // namespace appkit
