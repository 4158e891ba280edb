/*
 * Tells from the Qt platform name whether windows are composited, and on X11 asks the server who
 * owns the compositing selection. The answer is not cached, so a manager that starts or stops
 * later is noticed at the next call.
 */
#include "platform/appkit/desktop/DesktopCompositing.h"

#include <string>

#include <xcb/xcb.h>
#include <QGuiApplication>

namespace appkit {

namespace {
bool x11ManagerHoldsCompositingSelection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  // The first screen: desktops spread over several X screens are long gone.
  const std::string name = "_NET_WM_CM_S0";
  // The 1 means look up only: if the atom was never created, the reply is none and the selection
  // counts as unheld.
  auto atomCookie = xcb_intern_atom(connection, 1, name.size(), name.c_str());
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection, atomCookie, nullptr);
  if (!atom) return false;
  bool held = false;
  if (atom->atom != XCB_ATOM_NONE) {
    auto ownerCookie = xcb_get_selection_owner(connection, atom->atom);
    if (auto* owner = xcb_get_selection_owner_reply(connection, ownerCookie, nullptr)) {
      held = owner->owner != XCB_WINDOW_NONE;
      free(owner);
    }
  }
  // xcb replies are allocated with malloc and belong to the caller.
  free(atom);
  return held;
}
}  // namespace

bool desktopComposites() {
  if (!qGuiApp) return false;
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith("wayland")) return true;
  if (platform == "xcb") return x11ManagerHoldsCompositingSelection();
  return false;
}

}  // namespace appkit
