#pragma once

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/Color.h"

namespace appkit {

// What a menu is drawn in. The highlight is light enough to stand out from
// the background by 3:1 and dark enough to carry its text by 4.5:1.
struct MenuColors {
  Color background;
  Color border;
  Color text;
  Color separator;
  Color highlight;
  Color highlightedText;

  // The one place a look gives its menus their colours: the widget's own
  // dark greys, or their light counterparts.
  static MenuColors forAppearance(const Appearance& appearance);
};

}  // namespace appkit
