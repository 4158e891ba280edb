/*
 * Describes a fixed widget layout as constraints that a caller adds to a Solver. Constructing a
 * WidgetSystem links the variables of its Frames into one list of rows; install then adds that
 * list, and setIdle adds or removes a further pair. Nothing is solved here, and the solver stays
 * the caller's. The idle pair is not part of install, so it starts switched off.
 */
#pragma once

// The widget's layout as the solver sees it: 13 views of four variables each,
// the 23 rows of layout constraints (format rows expanded) and the views'
// intrinsic-size inequalities at 250, 750 and 1000, with the two 999 rows
// that give way in the idle layout. Shared by the solver tests and bench.

#include <vector>

#include "platform/layout/Solver.h"

namespace layout::testing {

struct Frame {
  Variable x, y, width, height;

  Expression left() const { return x; }
  Expression right() const { return x + width; }
  Expression top() const { return y; }
  Expression bottom() const { return y + height; }
  Expression centerX() const { return x + width * 0.5; }
  Expression centerY() const { return y + height * 0.5; }
};

struct WidgetSystem {
  Frame root, albumArt, holder, title, artist, album, prev, play, pause, next, elapsed, slider,
      remaining;
  std::vector<Constraint> constraints;
  std::vector<Constraint> idleRows;  // the idle layout's pair, off at the start
  // This first value never enters the list; the constructor replaces it with the row it also adds
  // there.
  Constraint titlePosition = title.x == 0.0;

  WidgetSystem() {
    auto add = [this](Constraint c) { constraints.push_back(std::move(c)); };
    auto at = [](Constraint c, double priority) { return c.withPriority(priority); };

    add(root.x == 0.0);
    add(root.y == 0.0);
    add(root.width == 320.0);
    // The rows the widget installs, in its order (widget/ConstraintRows.cpp).
    add(albumArt.width == 86.0);
    add(holder.left() == albumArt.right() + 16.0);
    add(root.right() == holder.right() + 30.0);
    add(title.top() == albumArt.top() + 4.0);
    add(artist.top() == title.bottom() + 4.0);
    add(album.top() == artist.bottom() - 1.0);
    // In the normal layout prev.top is 99, from a holder bottom of 92. The idle row instead asks
    // for slider.top, 13.5, so this row must be weaker than required.
    add(at(prev.top() == holder.bottom() + 7.0, 999));
    add(root.bottom() == prev.bottom() + 18.0);
    add(prev.width == 27.0);
    add(play.left() == prev.right() + 15.0);
    add(play.width == 16.0);
    add(next.left() == play.right() + 15.0);
    add(next.width == 27.0);
    add(play.centerY() == prev.centerY());
    add(next.centerY() == prev.centerY());
    add(pause.left() == play.left());
    add(pause.right() == play.right());
    add(pause.bottom() == play.bottom());
    add(pause.top() == play.top());
    add(elapsed.top() == root.top() + 16.0);
    add(albumArt.top() == elapsed.bottom() + 8.0);
    add(albumArt.height == 86.0);
    add(albumArt.left() == elapsed.left() + 2.0);
    add(elapsed.left() == root.left() + 32.0);
    // The slider has no width of its own: it fills from elapsed's right edge plus 6, at 66, to
    // remaining's left edge less 6, at 261, which makes 195.
    add(slider.left() == elapsed.right() + 6.0);
    add(remaining.left() == slider.right() + 6.0);
    add(root.right() == remaining.right() + 19.0);
    add(elapsed.centerY() == slider.centerY() - 1.0);
    add(remaining.centerY() == slider.centerY() - 1.0);
    titlePosition = title.left() == holder.left() + 0.0;
    add(titlePosition);
    add(artist.left() == holder.left() + 0.0);
    add(album.left() == holder.left() + 0.0);
    add(holder.top() == title.top() + 0.0);
    add(holder.bottom() == album.bottom() + 0.0);
    // Normally this puts prev.left at 136 and play's centre at 186. Idle centres play on 160, half
    // of 320, which moves prev.left to 110 and breaks this row.
    add(at(holder.left() == prev.left() + 0.0, 999));
    idleRows = {slider.top() == prev.top() + 0.0, play.centerX() == root.centerX() + 0.0};

    // Intrinsic sizes: hugging (<=) and compression resistance (>=).
    struct Content {
      const Frame* frame;
      double width, height, hugging, resistance;
    };
    const Content contents[] = {
        {&title, 240.0, 17.0, 250, 750},
        {&artist, 120.0, 15.0, 250, 750},
        {&album, 180.0, 15.0, 250, 750},
        {&elapsed, 28.0, 14.0, kRequired, kRequired},
        {&remaining, 34.0, 14.0, kRequired, kRequired},
    };
    // For the titles the upper bound is the weaker of the pair, so they stretch before they
    // shrink; with both required, as for elapsed, the pair fixes the size exactly.
    for (const Content& c : contents) {
      add(at(c.frame->width <= c.width, c.hugging));
      add(at(c.frame->width >= c.width, c.resistance));
      add(at(c.frame->height <= c.height, c.hugging));
      add(at(c.frame->height >= c.height, c.resistance));
    }
    for (const Frame* button : {&prev, &play, &pause, &next}) {
      add(at(button->height <= 27.0, 250));
      add(at(button->height >= 27.0, 750));
    }
    add(at(slider.height <= 21.0, 250));
    add(at(slider.height >= 21.0, 750));
  }

  void install(Solver& solver) const {
    for (const Constraint& c : constraints) solver.addConstraint(c);
  }
  // Keeps no record of the current state, so calls should alternate, starting with true after
  // install. The 999 rows stay installed throughout and take hold again once the pair is removed.
  void setIdle(Solver& solver, bool idle) const {
    for (const Constraint& row : idleRows) {
      if (idle) {
        solver.addConstraint(row);
      } else {
        solver.removeConstraint(row);
      }
    }
  }
};

}  // namespace layout::testing
