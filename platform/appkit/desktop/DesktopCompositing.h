#pragma once

namespace appkit {

// Whether the desktop composites windows, so that a translucent window
// shows what lies behind it: always on Wayland; on X11 while a compositing
// manager holds its selection; never off screen.
bool desktopComposites();

}  // namespace appkit
