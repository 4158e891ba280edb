#pragma once

#include <QTimer>
#include <iosfwd>
#include <memory>

#include "host/WindowPlace.h"
#include "platform/appkit/desktop/Window.h"

namespace host {

// Where the widget's window stands, across runs: it opens where it was left
// while that is still on a screen (else at the top right of the primary
// screen), its frame follows the desktop's moves, so that a change of height
// keeps it where the user put it, and the place is kept once a move has
// settled and at exit. Where the compositor alone places windows (Wayland)
// the place kept by the sessions that let the widget place itself is
// neither read nor overwritten with the nothing such a run knows of its own.
class PlaceKeeping {
 public:
  // A move has ended when the window has stayed put this long.
  static constexpr int kMoveSettleMilliseconds = 400;

  // Gives `window`, not yet shown, the frame it opens at; says on `err`
  // when the place cannot be kept.
  PlaceKeeping(std::shared_ptr<appkit::Window> window, std::ostream& err);
  PlaceKeeping(const PlaceKeeping&) = delete;
  PlaceKeeping& operator=(const PlaceKeeping&) = delete;

  // Whether this desktop lets the window place itself.
  bool placesItself() const { return placesItself_; }
  // Once the window is shown: follows its surface as the desktop moves it.
  void followMoves();
  // Keeps the window's frame as the place, when it moved since it was last
  // kept. At exit too: kept as soon as a move ends, not only then, since at
  // logout the X server may go first, and the widget with it.
  void keep();

 private:
  void surfaceMoved();

  std::shared_ptr<appkit::Window> window_;
  std::ostream& err_;
  const bool placesItself_;
  const WindowPlace place_;
  foundation::Point kept_;
  QTimer moveSettled_;
};

}  // namespace host
