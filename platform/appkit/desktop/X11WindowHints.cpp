/*
 * Sets window manager properties, sends move requests and asks the X server about stacking and
 * position, all on the connection Qt already holds. Functions that act on a window first fetch
 * that connection and give up, with nothing done or an empty answer, if it is null or the window
 * is 0. Atoms are looked up by name on each call. Property changes are queued and flushed at the
 * end, while questions wait for their replies, which the caller here must free. startMove and
 * cancelMoveNotTaken are the two ends of one drag: the first asks for the move, the second
 * withdraws it if nobody took it up.
 */
#include "platform/appkit/desktop/X11WindowHints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace appkit {

namespace {

// Looked up anew on each call, so the result is null while no application object exists as well as
// on other platforms.
xcb_connection_t* x11Connection() {
  if (!qGuiApp || QGuiApplication::platformName() != "xcb") return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

// The atoms of `names`, in order, XCB_ATOM_NONE for any the server refused:
// every request goes out before the first reply is awaited, so they cost one
// round trip together, not one each.
std::vector<xcb_atom_t> atomsNamed(xcb_connection_t* connection,
                                   std::initializer_list<std::string_view> names) {
  std::vector<xcb_intern_atom_cookie_t> cookies;
  for (const std::string_view name : names) {
    // The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE means the request
    // failed, not that the name was new.
    cookies.push_back(xcb_intern_atom(connection, 0, name.size(), name.data()));
  }
  std::vector<xcb_atom_t> atoms;
  for (const auto& cookie : cookies) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    atoms.push_back(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
    free(reply);
  }
  return atoms;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
  return atomsNamed(connection, {name}).front();
}

// Takes the root of the first screen in the server's list, or none when the list is empty.
xcb_window_t rootOf(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  return screens.rem > 0 ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// A _NET_WM_MOVERESIZE request for `window` to the window manager, by the
// left button, from an application.
void sendMoveResize(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t moveResize,
                    xcb_window_t window, std::uint32_t rootX, std::uint32_t rootY,
                    std::uint32_t action) {
  constexpr std::uint32_t kLeftButton = 1;
  constexpr std::uint32_t kSourceApplication = 1;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = moveResize;
  message.data.data32[0] = rootX;
  message.data.data32[1] = rootY;
  message.data.data32[2] = action;
  message.data.data32[3] = kLeftButton;
  message.data.data32[4] = kSourceApplication;
  // Sent to the root with the substructure masks, the message reaches the window manager, which is
  // the client listening there for them; the window it concerns is named only inside the message.
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

}  // namespace

void X11WindowHints::markAsDesktopWidget(std::uintptr_t window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection || !window) return;
  const auto id = static_cast<xcb_window_t>(window);
  const auto atoms =
      atomsNamed(connection, {"_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_WM_STATE_STICKY",
                              "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
  const xcb_atom_t state = atoms[0];
  const xcb_atom_t desktop = atoms[1];
  std::vector<xcb_atom_t> states;
  // The states start at index 2, after the two property names. A refused atom is 0 and is left
  // out, so the list holds real states only.
  for (std::size_t i = 2; i < atoms.size(); ++i) {
    if (atoms[i]) states.push_back(atoms[i]);
  }
  if (state) {
    // Replaces the whole list, so states written earlier are lost; this is why it belongs before
    // the window is mapped.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        states.size(), states.data());
  }
  if (desktop) {
    const std::uint32_t everyDesktop = 0xFFFFFFFF;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &everyDesktop);
  }
  xcb_flush(connection);
}

void X11WindowHints::setIcon(std::uintptr_t window, const QIcon& icon) {
  xcb_connection_t* connection = x11Connection();
  if (!connection || !window) return;
  const auto id = static_cast<xcb_window_t>(window);
  const xcb_atom_t property = atomNamed(connection, "_NET_WM_ICON");
  if (!property) return;
  // Every size below is appended, so the old icon has to go first or the new one would merely
  // follow it. An icon without sizes ends with just this removal.
  xcb_delete_property(connection, id, property);
  constexpr int kBandRows = 32;
  std::vector<std::uint32_t> band;
  for (const QSize& size : icon.availableSizes()) {
    const QImage picture = icon.pixmap(size).toImage();
    if (picture.isNull()) continue;
    const std::uint32_t head[] = {std::uint32_t(picture.width()), std::uint32_t(picture.height())};
    // Each picture is its width, its height, then its pixels: 48 by 48 makes 2 + 2304 words. The
    // head must go out before its bands, since a reader finds the next picture by counting from
    // it.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, property, XCB_ATOM_CARDINAL, 32, 2,
                        head);
    // Straight (not premultiplied) ARGB, one word a pixel, as the property holds it.
    for (int top = 0; top < picture.height(); top += kBandRows) {
      // The last band may be shorter: 48 rows go as 32 and then 16. A full band of a picture 256
      // wide is 32 * 256 * 4 = 32768 bytes.
      const int rows = std::min(kBandRows, picture.height() - top);
      band.clear();
      const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
      for (int y = top; y < top + rows; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
          // Reading `line` as 32-bit words is right only for the premultiplied format tested here;
          // for others pixel() does the conversion, more slowly.
          band.push_back(premultiplied ? qUnpremultiply(line[x]) : picture.pixel(x, y));
        }
      }
      xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, property, XCB_ATOM_CARDINAL, 32,
                          std::uint32_t(band.size()), band.data());
    }
  }
  xcb_flush(connection);
}

void X11WindowHints::markAsUtility(std::uintptr_t window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection || !window) return;
  const std::vector<xcb_atom_t> atoms = atomsNamed(
      connection,
      {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_NORMAL"});
  const xcb_atom_t type = atoms[0];
  std::vector<xcb_atom_t> types;
  // The order of the names is the order of preference in the property, so the utility type must
  // stay ahead of the normal one.
  for (std::size_t i = 1; i < atoms.size(); ++i) {
    if (atoms[i]) types.push_back(atoms[i]);
  }
  // With nothing usable to write, the type already on the window is left alone rather than
  // replaced by an empty list.
  if (!type || types.empty()) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window), type,
                      XCB_ATOM_ATOM, 32, types.size(), types.data());
  xcb_flush(connection);
}

// Climbs from the window to its ancestor directly under the root, then tests the siblings stacked
// above that one for overlap. It makes several round trips, more with more windows above, and
// other clients may change the stack between them, so each reply may be missing.
std::optional<bool> X11WindowHints::isCovered(std::uintptr_t window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection || !window || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) return std::nullopt;
  const xcb_window_t root = rootOf(connection);
  // The top-level window that holds ours: the window manager's frame, or ours.
  xcb_window_t top = static_cast<xcb_window_t>(window);
  // With a client inside a frame inside the root, `top` moves from the client to the frame and
  // stops there, because the frame's parent is the root. Stacking can be compared only among the
  // root's own children.
  for (;;) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr);
    if (!tree) return std::nullopt;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == root || parent == XCB_WINDOW_NONE) break;
    top = parent;
  }
  const auto rectangleOf = [&](xcb_window_t of) -> std::optional<QRect> {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, of), nullptr);
    if (!geometry) return std::nullopt;
    // X reports the size without the border but the position with it, so both sides are added:
    // width 100 with border 2 covers 104.
    const int border = 2 * geometry->border_width;
    const QRect rectangle(geometry->x, geometry->y, geometry->width + border,
                          geometry->height + border);
    std::free(geometry);
    return rectangle;
  };
  const auto ours = rectangleOf(top);
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
  if (!ours || !tree) {
    std::free(tree);
    return std::nullopt;
  }
  // The root's children run from the bottom of the stack to its top.
  const xcb_window_t* children = xcb_query_tree_children(tree);
  const int count = xcb_query_tree_children_length(tree);
  int at = 0;
  while (at < count && children[at] != top) ++at;
  bool covered = false;
  for (int above = at + 1; above < count && !covered; ++above) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, children[above]), nullptr);
    // Unmapped and input-only windows hide nothing, and override-redirect ones are the popups left
    // aside. A window destroyed since the list was read has no attributes and counts as not shown.
    const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                       !attributes->override_redirect &&
                       attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    std::free(attributes);
    if (!shown) continue;
    const auto theirs = rectangleOf(children[above]);
    // Only bounding rectangles are compared, so a see-through window counts as covering. Ones that
    // merely touch do not: x 0 to 99 and x from 100 share no pixel.
    covered = theirs && theirs->intersects(*ours);
  }
  // If our window was not in the list, the loop above had nothing to test and `covered` is still
  // false; that would pass for an answer, so none is given instead.
  const bool found = at < count;
  std::free(tree);
  if (!found) return std::nullopt;
  return covered;
}

bool X11WindowHints::isX11() {
  return x11Connection() != nullptr;
}

xcb_connection_t* X11WindowHints::connection() {
  return x11Connection();
}

bool X11WindowHints::startMove(std::uintptr_t window, int rootX, int rootY) {
  xcb_connection_t* connection = x11Connection();
  if (!connection || !window) return false;
  const auto atoms = atomsNamed(connection, {"_NET_WM_MOVERESIZE", "_NET_SUPPORTED"});
  const xcb_atom_t moveResize = atoms[0];
  const xcb_atom_t supported = atoms[1];
  const xcb_window_t root = rootOf(connection);
  if (!moveResize || !supported || !root) return false;
  // Only a window manager that says it moves windows on request is asked;
  // with none (or another) the caller moves the window itself.
  auto cookie = xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096);
  // The length asked for is in 32-bit units, so up to 4096 atoms are read.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
  bool offered = false;
  // A missing property comes back with format 0, which leaves `offered` false.
  if (reply && reply->format == 32) {
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The value's length is in bytes: 400 bytes are 100 atoms. The inner `atoms` is the server's
    // list, not the pair looked up above.
    const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count && !offered; ++i) offered = atoms[i] == moveResize;
  }
  std::free(reply);
  if (!offered) return false;

  // The pointer as the X server has it, from the event itself: the window
  // manager moves the window by how far the pointer goes from here.
  constexpr std::uint32_t kMove = 8;
  // The window manager grabs the pointer for the move: ours has to go first.
  xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
  // Negative coordinates, as on a monitor left of the origin, keep their bit pattern in the cast:
  // -10 travels as 0xFFFFFFF6.
  sendMoveResize(connection, root, moveResize, static_cast<xcb_window_t>(window),
                 std::uint32_t(rootX), std::uint32_t(rootY), kMove);
  // True means the request was sent, not that the move has begun; cancelMoveNotTaken settles that
  // at the release.
  return true;
}

void X11WindowHints::cancelMoveNotTaken(std::uintptr_t window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection || !window) return;
  // A window manager that is moving the window holds the pointer; then the
  // release seen here is one Qt made up and the move goes on. A grab of our
  // own that succeeds proves nobody moves it now.
  const auto id = static_cast<xcb_window_t>(window);
  auto grabCookie = xcb_grab_pointer(connection, 0, id, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                     XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
  xcb_grab_pointer_reply_t* grab = xcb_grab_pointer_reply(connection, grabCookie, nullptr);
  // Any other status, or no reply at all, counts as somebody moving the window, so a move in
  // progress is not cancelled by mistake.
  const bool nobodyMoves = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
  std::free(grab);
  if (!nobodyMoves) return;
  // The grab was only a probe; kept, it would hold the pointer away from other windows.
  xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
  const xcb_atom_t moveResize = atomNamed(connection, "_NET_WM_MOVERESIZE");
  const xcb_window_t root = rootOf(connection);
  if (!moveResize || !root) return;
  constexpr std::uint32_t kMoveResizeCancel = 11;
  // A cancel needs no pointer position, so zeros are sent for it.
  sendMoveResize(connection, root, moveResize, id, 0, 0, kMoveResizeCancel);
}

std::optional<std::pair<int, int>> X11WindowHints::originOnScreen(std::uintptr_t window) {
  xcb_connection_t* connection = x11Connection();
  // Without a connection the root is none too, so the one test below covers both cases.
  const xcb_window_t root = connection ? rootOf(connection) : xcb_window_t(XCB_WINDOW_NONE);
  if (!window || !root) return std::nullopt;
  // Translating the window's own 0,0 into root coordinates gives the right place however deeply a
  // window manager has nested it; its geometry would be relative to its parent.
  auto cookie =
      xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window), root, 0, 0);
  xcb_translate_coordinates_reply_t* reply =
      xcb_translate_coordinates_reply(connection, cookie, nullptr);
  if (!reply) return std::nullopt;
  const std::pair<int, int> origin{reply->dst_x, reply->dst_y};
  std::free(reply);
  return origin;
}

}  // namespace appkit
