/*
 * Keeps two built-in looks and one process-wide current look, and picks each colour by the look's
 * dark flag. The built-in objects are created on first use and shared by all callers, so looking
 * up a name twice gives the same pointer. Drawing code asks for the current appearance and then
 * for its colours.
 */
#include "platform/appkit/drawing/Appearance.h"

namespace appkit {

namespace {
const std::shared_ptr<Appearance>& aqua() {
  static const auto appearance =
      std::make_shared<Appearance>(std::string(kAppearanceNameAqua), false);
  return appearance;
}

const std::shared_ptr<Appearance>& vibrantDark() {
  static const auto appearance =
      std::make_shared<Appearance>(std::string(kAppearanceNameVibrantDark), true);
  return appearance;
}

// Returned by reference so that the setter can replace the stored pointer; it starts as Aqua.
std::shared_ptr<Appearance>& current() {
  static std::shared_ptr<Appearance> appearance = aqua();
  return appearance;
}
}  // namespace

std::shared_ptr<Appearance> Appearance::appearanceNamed(std::string_view name) {
  if (name == kAppearanceNameAqua) return aqua();
  if (name == kAppearanceNameVibrantDark) return vibrantDark();
  return nullptr;
}

std::shared_ptr<Appearance> Appearance::currentAppearance() {
  return current();
}

void Appearance::setCurrentAppearance(std::shared_ptr<Appearance> appearance) {
  // Replacing null here is what lets callers use currentAppearance without a check.
  if (!appearance) appearance = aqua();
  current() = std::move(appearance);
}

Color Appearance::labelColor() const {
  // The arguments are grey level and opacity: white at 85 percent on dark, black at 85 percent on
  // light, so some background shows through.
  return dark_ ? Color::colorWithDeviceWhite(1.0f, 0.85f)
               : Color::colorWithDeviceWhite(0.0f, 0.85f);
}

Color Appearance::textBackgroundColor() const {
  return dark_ ? Color::colorWithDeviceWhite(0.12f, 1.0f) : Color::colorWithDeviceWhite(1.0f, 1.0f);
}

Color Appearance::controlBorderColor() const {
  return dark_ ? Color::colorWithDeviceWhite(1.0f, 0.25f)
               : Color::colorWithDeviceWhite(0.0f, 0.25f);
}

Color Appearance::sliderTrackColor() const {
  return dark_ ? Color::colorWithDeviceWhite(1.0f, 0.3f) : Color::colorWithDeviceWhite(0.0f, 0.25f);
}

Color Appearance::knobColor() const {
  return dark_ ? Color::colorWithDeviceWhite(0.8f, 1.0f) : Color::colorWithDeviceWhite(1.0f, 1.0f);
}

Color Appearance::knobBorderColor() const {
  return dark_ ? Color::colorWithDeviceWhite(0.0f, 0.5f) : Color::colorWithDeviceWhite(0.0f, 0.3f);
}

}  // namespace appkit
