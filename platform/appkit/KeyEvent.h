#pragma once

namespace appkit {

// A key press as the window hands it to its views: only the keys that some
// view here acts on have names of their own.
struct KeyEvent {
  enum class Key {
    Other,
    Tab,
    Backtab,  // Shift+Tab
    Space,
    Return,  // either Return or the keypad's Enter
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    MediaPlay,
    MediaPause,
    MediaPlayPause,
    MediaNext,
    MediaPrevious,
    Escape,
    ContextMenu,  // the Menu key, or Shift+F10
  };
  Key key = Key::Other;
  // Held down long enough for the keyboard to repeat it.
  bool isRepeat = false;
};

}  // namespace appkit
