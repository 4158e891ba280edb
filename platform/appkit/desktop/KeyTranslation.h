#pragma once

#include <QKeyEvent>

#include "platform/appkit/KeyEvent.h"

namespace appkit {

// The key a view acts on for a key the desktop sent; Other for the rest.
// Keys held with Ctrl, Alt or Meta are someone else's (Ctrl+Q closes the
// host); Shift counts only for Shift+Tab and Shift+F10.
KeyEvent keyEventFrom(const QKeyEvent& event);

}  // namespace appkit
