#pragma once

namespace appkit {

// Where a window stays among the desktop's others.
enum class WindowLevel {
  Normal,  // raised and covered as the user does
  Below,   // under every ordinary window, as a widget on the desktop is
  Above,   // over every ordinary window, always in sight
};

}  // namespace appkit
