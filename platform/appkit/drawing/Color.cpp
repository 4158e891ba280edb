/*
 * Builds colours with each component clamped to the range 0 to 1, and hands them to the current
 * graphics context, if there is one, as its fill colour.
 */
#include "platform/appkit/drawing/Color.h"

#include <algorithm>
#include <stdexcept>

#include "platform/appkit/drawing/GraphicsContext.h"

namespace appkit {

namespace {
float unit(float component) {
  return std::clamp(component, 0.0f, 1.0f);
}
}  // namespace

Color Color::colorWithDeviceWhite(float white, float alpha) {
  const float w = unit(white);
  // The level goes into all three channels, so qcolor() yields a grey without checking the space.
  return Color(ColorSpace::DeviceWhite, w, w, w, unit(alpha));
}

Color Color::colorWithDeviceRed(float red, float green, float blue, float alpha) {
  return Color(ColorSpace::DeviceRGB, unit(red), unit(green), unit(blue), unit(alpha));
}

float Color::whiteComponent() const {
  if (space_ != ColorSpace::DeviceWhite) {
    throw std::logic_error("Color::whiteComponent: the colour is in the device RGB space");
  }
  return red_;
}

void Color::setFill() const {
  if (auto* context = GraphicsContext::currentContext()) context->setFillColor(*this);
}

}  // namespace appkit
