#include "widget/views/TodaySliderCell.h"

#include <variant>

#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/Color.h"
#include "platform/appkit/drawing/Gradient.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "widget/views/SliderBar.h"
#include "widget/views/TodayPalette.h"

namespace widget::views {

namespace {
struct DrawStep {
  // The fill colour is state of the current graphics context, so it has to be set before the
  // rectangle is filled.
  void operator()(const SliderBarFill& fill) const {
    appkit::Color::colorWithDeviceRed(fill.red, fill.green, fill.blue, 1.0f).setFill();
    appkit::rectFill(fill.rect);
  }
  void operator()(const SliderBarGradient& gradient) const {
    std::vector<appkit::Color> colors;
    for (float white : gradient.whites) {
      colors.push_back(appkit::Color::colorWithDeviceWhite(white, 1.0f));
    }
    appkit::Gradient(std::move(colors)).drawInRect(gradient.rect, gradient.angle);
  }
};
}  // namespace

void TodaySliderCell::drawBarInside(const appkit::Rect& rect, bool) {
  // The window's look, current as drawing starts.
  const TodayPalette& palette = todayPaletteFor(*appkit::Appearance::currentAppearance());
  // Not set back: the knob, drawn after the bar, comes out in Aqua too (or,
  // off the dark panel, in its high-contrast form).
  appkit::Appearance::setCurrentAppearance(
      appkit::Appearance::appearanceNamed(palette.knobAppearance));
  const auto view = controlView();
  const auto window = view ? view->window() : nullptr;
  const double scale = window ? window->backingScaleFactor() : 0.0;
  for (const auto& step : sliderBarSteps(rect, knobRectFlipped(false), scale, palette.bar)) {
    std::visit(DrawStep{}, step);
  }
}

}  // namespace widget::views
