#pragma once

#include "platform/appkit/controls/TextField.h"

namespace widget::views {

// A text field that draws its text without font smoothing. No code of the
// widget makes one; an interface file may name it (see ViewClasses.h).
class CustomTextField : public appkit::TextField {
 public:
  void drawRect(const appkit::Rect& dirtyRect) override;
};

}  // namespace widget::views
