/*
 * Turns a Qt key event into the toolkit's own KeyEvent, pairing the key that keyFrom picks with
 * Qt's auto-repeat flag. keyFrom first turns away keys held with other modifiers, then maps the
 * key code.
 */
#include "platform/appkit/desktop/KeyTranslation.h"

namespace appkit {

namespace {
KeyEvent::Key keyFrom(const QKeyEvent& event) {
  using Key = KeyEvent::Key;
  // The keypad flag and Shift are masked out before the test, so the keypad's Enter still counts
  // as Return. Ctrl+Tab keeps its Ctrl bit and ends as Other.
  const auto modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (modifiers != Qt::NoModifier) return Key::Other;
  switch (event.key()) {
    case Qt::Key_Tab:
      // Shift+Tab can arrive as Tab with Shift or as Qt's own Backtab; both cases give Backtab.
      return (event.modifiers() & Qt::ShiftModifier) ? Key::Backtab : Key::Tab;
    case Qt::Key_Backtab:
      return Key::Backtab;
    case Qt::Key_Space:
      return Key::Space;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Key::Return;
    case Qt::Key_Left:
      return Key::Left;
    case Qt::Key_Right:
      return Key::Right;
    case Qt::Key_Up:
      return Key::Up;
    case Qt::Key_Down:
      return Key::Down;
    case Qt::Key_PageUp:
      return Key::PageUp;
    case Qt::Key_PageDown:
      return Key::PageDown;
    case Qt::Key_Home:
      return Key::Home;
    case Qt::Key_End:
      return Key::End;
    case Qt::Key_MediaPlay:
      return Key::MediaPlay;
    case Qt::Key_MediaPause:
      return Key::MediaPause;
    case Qt::Key_MediaTogglePlayPause:
      return Key::MediaPlayPause;
    case Qt::Key_MediaNext:
      return Key::MediaNext;
    case Qt::Key_MediaPrevious:
      return Key::MediaPrevious;
    case Qt::Key_Escape:
      return Key::Escape;
    case Qt::Key_Menu:
      return Key::ContextMenu;
    case Qt::Key_F10:
      return (event.modifiers() & Qt::ShiftModifier) ? Key::ContextMenu : Key::Other;
    default:
      return Key::Other;
  }
}
}  // namespace

KeyEvent keyEventFrom(const QKeyEvent& event) {
  return KeyEvent{keyFrom(event), event.isAutoRepeat()};
}

}  // namespace appkit
