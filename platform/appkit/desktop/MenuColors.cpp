/*
 * Chooses between two fixed sets of opaque menu colours by whether the appearance is dark; the
 * highlight and its text are shared by both.
 */
#include "platform/appkit/desktop/MenuColors.h"

namespace appkit {

namespace {
Color rgb(int red, int green, int blue) {
  return Color::colorWithDeviceRed(float(red) / 255.0f, float(green) / 255.0f, float(blue) / 255.0f,
                                   1.0f);
}
}  // namespace

MenuColors MenuColors::forAppearance(const Appearance& appearance) {
  const Color highlight = rgb(50, 110, 235);
  const Color white = rgb(255, 255, 255);
  if (appearance.isDark()) {
    // The values are matched to the struct's fields by position, so their order must follow its
    // declaration.
    return {rgb(44, 44, 46), rgb(90, 90, 94), rgb(238, 238, 238),
            rgb(70, 70, 74), highlight,       white};
  }
  return {rgb(246, 246, 246), rgb(180, 180, 184), rgb(28, 28, 30),
          rgb(214, 214, 218), highlight,          white};
}

}  // namespace appkit
