#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/appkit/drawing/Color.h"

namespace appkit {

inline constexpr std::string_view kAppearanceNameAqua = "Aqua";
inline constexpr std::string_view kAppearanceNameVibrantDark = "VibrantDark";

// A named look for what the platform draws itself (a slider's knob and track,
// a text field's default colours). One appearance is current for the whole
// process; platform-drawn parts read it when they draw.
class Appearance {
 public:
  // The standard light appearance or the vibrant dark one; null for any
  // other name.
  static std::shared_ptr<Appearance> appearanceNamed(std::string_view name);

  // Never null: Aqua until something else is made current.
  static std::shared_ptr<Appearance> currentAppearance();
  // Null makes Aqua current again.
  static void setCurrentAppearance(std::shared_ptr<Appearance> appearance);

  const std::string& name() const { return name_; }
  bool isDark() const { return dark_; }

  Color labelColor() const;
  Color textBackgroundColor() const;
  Color controlBorderColor() const;
  Color sliderTrackColor() const;
  Color knobColor() const;
  Color knobBorderColor() const;

  Appearance(std::string name, bool dark) : name_(std::move(name)), dark_(dark) {}

 private:
  std::string name_;
  bool dark_;
};

}  // namespace appkit
