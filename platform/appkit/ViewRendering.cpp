#include "platform/appkit/ViewRendering.h"

#include <cmath>

#include <QPainter>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/GraphicsContext.h"
#include "platform/appkit/Window.h"

namespace appkit {

namespace {
void drawView(View& view, GraphicsContext& context, const std::shared_ptr<Appearance>& appearance) {
  if (view.isHidden()) return;
  const Rect frame = view.frame();
  const Rect bounds = view.bounds();
  QPainter& painter = *context.graphicsPort();

  context.saveGraphicsState();
  painter.translate(frame.x(), frame.y());

  if (!bounds.isEmpty()) {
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
    view.drawRect(bounds);
    context.restoreGraphicsState();
  }
  view.setNeedsDisplay(false);

  if (view.clipsToBounds()) context.clipToRect(bounds);
  for (const auto& subview : view.subviews()) drawView(*subview, context, appearance);
  context.restoreGraphicsState();
}
}  // namespace

void drawViewHierarchy(View& view, QPainter& painter, double scale) {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

  const auto previous = Appearance::currentAppearance();
  const auto window = view.window();
  const auto appearance = window && window->appearance() ? window->appearance() : previous;

  GraphicsContext context(painter, scale);
  GraphicsContext::CurrentScope current(context);
  // The view's frame origin is its place in its superview; here it is drawn
  // at the origin.
  painter.save();
  painter.translate(-view.frame().x(), -view.frame().y());
  drawView(view, context, appearance);
  painter.restore();
  Appearance::setCurrentAppearance(previous);
}

void renderViewIntoImage(View& view, QImage& image) {
  image.fill(Qt::transparent);
  QPainter painter(&image);
  drawViewHierarchy(view, painter, image.devicePixelRatio());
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
