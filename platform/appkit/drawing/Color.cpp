/*
 * Builds plain and dynamic colours and turns the dynamic ones into plain ones. A dynamic colour
 * holds a shared provider that is called again at each resolution, so its components can change
 * with the current appearance.
 */
#include "platform/appkit/drawing/Color.h"

#include <algorithm>
#include <stdexcept>

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/GraphicsContext.h"

namespace appkit {

namespace {
float unit(float component) {
  return std::clamp(component, 0.0f, 1.0f);
}
}  // namespace

Color Color::colorWithDeviceWhite(float white, float alpha) {
  // The level goes into all three channels, which is why whiteComponent() can read the red one.
  const float w = unit(white);
  return Color(ColorSpace::DeviceWhite, w, w, w, unit(alpha));
}

Color Color::colorWithDeviceRed(float red, float green, float blue, float alpha) {
  return Color(ColorSpace::DeviceRGB, unit(red), unit(green), unit(blue), unit(alpha));
}

Color Color::colorWithName(std::string name,
                           std::function<Color(const Appearance&)> dynamicProvider) {
  // These zeros are placeholders: resolving replaces them with the provider's answer.
  Color color(ColorSpace::DeviceRGB, 0.0f, 0.0f, 0.0f, 0.0f);
  color.dynamic_ =
      std::make_shared<const Dynamic>(Dynamic{std::move(name), std::move(dynamicProvider)});
  return color;
}

Color Color::resolvedIn(const Appearance& appearance) const {
  if (!dynamic_) return *this;
  Color plain = dynamic_->provider(appearance);
  // A provider that answers with another dynamic colour gets no second turn.
  plain.dynamic_.reset();
  return plain;
}

Color Color::resolved() const {
  return dynamic_ ? resolvedIn(*Appearance::currentAppearance()) : *this;
}

float Color::whiteComponent() const {
  const Color plain = resolved();
  // The space is checked after resolving, so a dynamic colour may throw in one appearance and not
  // in another.
  if (plain.space_ != ColorSpace::DeviceWhite) {
    throw std::logic_error("Color::whiteComponent: the colour is in the device RGB space");
  }
  return plain.red_;
}

void Color::setFill() const {
  // Without a current context this does nothing.
  if (auto* context = GraphicsContext::currentContext()) context->setFillColor(*this);
}

}  // namespace appkit
