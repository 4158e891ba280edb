#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/appkit/drawing/Color.h"
#include "platform/quartz/PlusLighter.h"

namespace appkit {

inline constexpr std::string_view kAppearanceNameAqua = "Aqua";
inline constexpr std::string_view kAppearanceNameVibrantDark = "VibrantDark";
inline constexpr std::string_view kAppearanceNameVibrantLight = "VibrantLight";
inline constexpr std::string_view kAppearanceNameAccessibilityHighContrastAqua =
    "AccessibilityHighContrastAqua";
inline constexpr std::string_view kAppearanceNameAccessibilityHighContrastVibrantDark =
    "AccessibilityHighContrastVibrantDark";
inline constexpr std::string_view kAppearanceNameAccessibilityHighContrastVibrantLight =
    "AccessibilityHighContrastVibrantLight";

// A named look for what the platform draws itself (a slider's knob and track,
// a text field's default colours, the focus ring, the window's panel, its
// tooltips and menus). One appearance is current for the whole process;
// platform-drawn parts read it when they draw. A window's appearance is made
// current for each view it draws.
class Appearance {
 public:
  // The colours of a look.
  struct Palette {
    Color label;
    Color textBackground;
    Color controlBorder;
    Color sliderTrack;
    Color knob;
    Color knobBorder;
    double knobBorderWidth;
    Color focusRing;
    // The window's panel behind all views: translucent where the desktop
    // composites, unless the look is opaque (high contrast).
    Color windowBackground;
    Color translucentWindowBackground;
    Color toolTipBackground;
    Color toolTipBorder;
    Color toolTipText;
    Color menuBackground;
    Color menuText;
    Color disabledMenuText;
    Color selectedMenuBackground;
    Color selectedMenuText;
    Color menuSeparator;
  };

  // One of the names above; null for any other.
  static std::shared_ptr<Appearance> appearanceNamed(std::string_view name);
  // The window look for a desktop preference: vibrant dark or light, in high
  // contrast or not.
  static std::shared_ptr<Appearance> vibrantAppearance(bool dark, bool highContrast);

  // Never null: Aqua until something else is made current.
  static std::shared_ptr<Appearance> currentAppearance();
  // Null makes Aqua current again.
  static void setCurrentAppearance(std::shared_ptr<Appearance> appearance);

  const std::string& name() const { return name_; }
  bool isDark() const { return dark_; }
  bool isHighContrast() const { return highContrast_; }
  const Palette& palette() const { return palette_; }
  // Dark looks add vibrant views' light to what lies behind; light ones multiply.
  quartz::VibrancyBlend vibrancyBlend() const {
    return dark_ ? quartz::VibrancyBlend::PlusLighter : quartz::VibrancyBlend::Multiply;
  }
  // The folder of the named images drawn for this look ("light"), beside the
  // default ones; empty where the default images serve.
  std::string_view imageVariant() const;
  Color windowBackgroundColor(bool translucent) const {
    return translucent ? palette_.translucentWindowBackground : palette_.windowBackground;
  }

  Color labelColor() const { return palette_.label; }
  Color textBackgroundColor() const { return palette_.textBackground; }
  Color controlBorderColor() const { return palette_.controlBorder; }
  Color sliderTrackColor() const { return palette_.sliderTrack; }
  Color knobColor() const { return palette_.knob; }
  Color knobBorderColor() const { return palette_.knobBorder; }
  double knobBorderWidth() const { return palette_.knobBorderWidth; }
  Color focusRingColor() const { return palette_.focusRing; }

  Appearance(std::string name, bool dark, bool highContrast, Palette palette)
      : name_(std::move(name)),
        dark_(dark),
        highContrast_(highContrast),
        palette_(std::move(palette)) {}

 private:
  std::string name_;
  bool dark_;
  bool highContrast_;
  Palette palette_;
};

}  // namespace appkit
