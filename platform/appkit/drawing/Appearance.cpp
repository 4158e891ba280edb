#include "platform/appkit/drawing/Appearance.h"

#include <vector>

namespace appkit {

namespace {
// Levels are whole numbers over 255, as the looks were drawn.
Color rgb(int red, int green, int blue, int alpha = 255) {
  return Color::colorWithDeviceRed(
      static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
      static_cast<float>(blue) / 255.0f, static_cast<float>(alpha) / 255.0f);
}
Color grey(int level, int alpha = 255) {
  return rgb(level, level, level, alpha);
}
Color white(float alpha) {
  return Color::colorWithDeviceWhite(1.0f, alpha);
}
Color black(float alpha) {
  return Color::colorWithDeviceWhite(0.0f, alpha);
}

// The light counterparts were chosen to stand against their panel with the
// contrast ratios the dark ones have against theirs (docs/appearance.md).
Appearance::Palette darkPalette() {
  return {
      .label = white(0.85f),
      .textBackground = Color::colorWithDeviceWhite(0.12f, 1.0f),
      .controlBorder = white(0.25f),
      .sliderTrack = white(0.3f),
      .knob = Color::colorWithDeviceWhite(0.8f, 1.0f),
      .knobBorder = black(0.5f),
      .knobBorderWidth = 0.5,
      // The widget's own light grey (its title's), a little see-through, so
      // the ring reads on the dark panel without outshining the controls.
      .focusRing = grey(238, 210),
      .windowBackground = rgb(28, 28, 30),
      .translucentWindowBackground = rgb(28, 28, 30, 224),
      .toolTipBackground = rgb(44, 44, 46),
      .toolTipBorder = rgb(90, 90, 94),
      .toolTipText = grey(238),
      .menuBackground = rgb(44, 44, 46),
      .menuText = grey(238),
      .disabledMenuText = grey(128),
      .selectedMenuBackground = rgb(74, 74, 78),
      .selectedMenuText = grey(255),
      .menuSeparator = rgb(90, 90, 94),
  };
}

Appearance::Palette lightPalette() {
  return {
      .label = black(0.9f),
      .textBackground = white(1.0f),
      .controlBorder = black(0.25f),
      .sliderTrack = black(0.25f),
      .knob = white(1.0f),
      .knobBorder = black(0.3f),
      .knobBorderWidth = 0.5,
      .focusRing = grey(17, 210),
      .windowBackground = rgb(240, 240, 242),
      .translucentWindowBackground = rgb(240, 240, 242, 224),
      .toolTipBackground = rgb(252, 252, 253),
      .toolTipBorder = rgb(180, 180, 182),
      .toolTipText = grey(53),
      .menuBackground = rgb(252, 252, 253),
      .menuText = grey(53),
      .disabledMenuText = grey(134),
      .selectedMenuBackground = grey(203),
      .selectedMenuText = grey(42),
      .menuSeparator = rgb(180, 180, 182),
  };
}

// Opaque, and every text at full contrast; what is dimmed elsewhere (the
// disabled items) keeps at least 4.5:1.
Appearance::Palette highContrastPalette(bool dark) {
  const Color ink = dark ? grey(255) : grey(0);
  const Color paper = dark ? grey(0) : grey(255);
  return {
      .label = ink,
      .textBackground = paper,
      .controlBorder = ink,
      .sliderTrack = ink,
      .knob = grey(255),
      .knobBorder = grey(0),
      .knobBorderWidth = 1.0,
      .focusRing = ink,
      .windowBackground = paper,
      .translucentWindowBackground = paper,
      .toolTipBackground = paper,
      .toolTipBorder = ink,
      .toolTipText = ink,
      .menuBackground = paper,
      .menuText = ink,
      .disabledMenuText = grey(118),
      .selectedMenuBackground = ink,
      .selectedMenuText = paper,
      .menuSeparator = ink,
  };
}

// The standard light appearance keeps the dark panel a window has when no
// look is set, as windows had before there were looks.
Appearance::Palette aquaPalette() {
  Appearance::Palette palette = lightPalette();
  const Appearance::Palette dark = darkPalette();
  palette.label = black(0.85f);
  palette.focusRing = dark.focusRing;
  palette.windowBackground = dark.windowBackground;
  palette.translucentWindowBackground = dark.translucentWindowBackground;
  return palette;
}

const std::vector<std::shared_ptr<Appearance>>& allAppearances() {
  static const std::vector<std::shared_ptr<Appearance>> appearances = {
      std::make_shared<Appearance>(std::string(kAppearanceNameAqua), false, false, aquaPalette()),
      std::make_shared<Appearance>(std::string(kAppearanceNameVibrantDark), true, false,
                                   darkPalette()),
      std::make_shared<Appearance>(std::string(kAppearanceNameVibrantLight), false, false,
                                   lightPalette()),
      std::make_shared<Appearance>(std::string(kAppearanceNameAccessibilityHighContrastAqua), false,
                                   true, highContrastPalette(false)),
      std::make_shared<Appearance>(std::string(kAppearanceNameAccessibilityHighContrastVibrantDark),
                                   true, true, highContrastPalette(true)),
      std::make_shared<Appearance>(
          std::string(kAppearanceNameAccessibilityHighContrastVibrantLight), false, true,
          highContrastPalette(false)),
  };
  return appearances;
}

std::shared_ptr<Appearance>& current() {
  static std::shared_ptr<Appearance> appearance = allAppearances().front();
  return appearance;
}
}  // namespace

std::shared_ptr<Appearance> Appearance::appearanceNamed(std::string_view name) {
  for (const auto& appearance : allAppearances()) {
    if (appearance->name() == name) return appearance;
  }
  return nullptr;
}

std::shared_ptr<Appearance> Appearance::vibrantAppearance(bool dark, bool highContrast) {
  if (highContrast) {
    return appearanceNamed(dark ? kAppearanceNameAccessibilityHighContrastVibrantDark
                                : kAppearanceNameAccessibilityHighContrastVibrantLight);
  }
  return appearanceNamed(dark ? kAppearanceNameVibrantDark : kAppearanceNameVibrantLight);
}

std::shared_ptr<Appearance> Appearance::currentAppearance() {
  return current();
}

void Appearance::setCurrentAppearance(std::shared_ptr<Appearance> appearance) {
  if (!appearance) appearance = allAppearances().front();
  current() = std::move(appearance);
}

std::string_view Appearance::imageVariant() const {
  // Aqua keeps the default images: it is the process's look before any
  // window's, and the widget's images are drawn for a dark panel.
  const bool lightWindow = name_ == kAppearanceNameVibrantLight ||
                           name_ == kAppearanceNameAccessibilityHighContrastVibrantLight;
  return lightWindow ? "light" : "";
}

}  // namespace appkit
