/*
 * Holds four constant palettes and picks one from an appearance's darkness, name and contrast. The
 * slider's cell asks for a whole palette when it draws, while the text colours carry a callback
 * that makes the same choice, so lines and bar follow one rule.
 */
#include "widget/views/TodayPalette.h"

namespace widget::views {

namespace {
constexpr TodayPalette kDark{238, 238, 139, kDarkSliderBarGreys, appkit::kAppearanceNameAqua};

// Multiplied into the light panel (240, 240, 242), the lines come out 14 and 80.
constexpr TodayPalette kLight{
    15,
    15,
    85,
    {{122, 80}, {178, 150}, {119, 69, 74, 69, 119}, {177, 142, 146, 143, 173}},
    appkit::kAppearanceNameAccessibilityHighContrastAqua};

// Flat: the played part at full contrast, the rest at 4.6:1 against both the
// panel and the played part.
constexpr TodayPalette kHighContrastDark{
    255,
    255,
    255,
    {{255, 255}, {118, 118}, {255, 255, 255, 255, 255}, {118, 118, 118, 118, 118}},
    appkit::kAppearanceNameAccessibilityHighContrastAqua};
constexpr TodayPalette kHighContrastLight{
    0,
    0,
    0,
    {{0, 0}, {118, 118}, {0, 0, 0, 0, 0}, {118, 118, 118, 118, 118}},
    appkit::kAppearanceNameAccessibilityHighContrastAqua};

appkit::Color grey(int level) {
  return appkit::Color::colorWithDeviceWhite(static_cast<float>(level) / 255.0f, 1.0f);
}

appkit::Color lineColor(const char* name, int TodayPalette::*line) {
  // The callback can run long after this function returns, so it captures the member pointer by
  // value.
  return appkit::Color::colorWithName(name, [line](const appkit::Appearance& appearance) {
    return grey(todayPaletteFor(appearance).*line);
  });
}
}  // namespace

const TodayPalette& todayPaletteFor(const appkit::Appearance& appearance) {
  // Aqua counts as dark here although isDark() is false for it: only a non-dark look under another
  // name is light. High contrast is judged afterwards, so Aqua with high contrast gets
  // kHighContrastDark.
  const bool light = !appearance.isDark() && appearance.name() != appkit::kAppearanceNameAqua;
  if (appearance.isHighContrast()) return light ? kHighContrastLight : kHighContrastDark;
  return light ? kLight : kDark;
}

appkit::Color todayTitleColor() {
  return lineColor("todayTitle", &TodayPalette::title);
}

appkit::Color todayArtistColor() {
  return lineColor("todayArtist", &TodayPalette::artist);
}

appkit::Color todayAlbumColor() {
  return lineColor("todayAlbum", &TodayPalette::album);
}

}  // namespace widget::views
