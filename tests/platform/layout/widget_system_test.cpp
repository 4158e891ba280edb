// The widget's own system (see WidgetSystem.h) with the geometry its layout
// description gives for a root 320 points wide.

#include <gtest/gtest.h>

#include "WidgetSystem.h"

namespace layout::testing {
namespace {

struct Span {
  const char* name;
  const Frame* frame;
  double left, right;
};

void expectSpans(std::initializer_list<Span> spans, const char* layoutName) {
  for (const Span& s : spans) {
    EXPECT_NEAR(s.frame->x.value(), s.left, 1e-9) << s.name << " in the " << layoutName;
    EXPECT_NEAR(s.frame->x.value() + s.frame->width.value(), s.right, 1e-9)
        << s.name << " in the " << layoutName;
  }
}

TEST(WidgetSystem, TrackAndIdleLayoutsHaveTheDescribedGeometry) {
  const WidgetSystem w;
  Solver solver;
  w.install(solver);
  solver.updateVariables();
  const auto expectTrackLayout = [&] {
    expectSpans({{"elapsedLabel", &w.elapsed, 32, 60},
                 {"seekSlider", &w.slider, 66, 261},
                 {"remainingLabel", &w.remaining, 267, 301},
                 {"albumArt", &w.albumArt, 34, 120},
                 {"clippedLabelHolder", &w.holder, 136, 290},
                 {"titleLabel", &w.title, 136, 376},  // wider than the holder, unclipped
                 {"prevButton", &w.prev, 136, 163},
                 {"playButton", &w.play, 178, 194},
                 {"pauseButton", &w.pause, 178, 194},
                 {"nextButton", &w.next, 209, 236}},
                "track layout");
    EXPECT_NEAR(w.prev.y.value(), w.holder.y.value() + w.holder.height.value() + 7.0, 1e-9);
    // 56 + the heights of the elapsed, title, artist and album labels and prevButton.
    EXPECT_NEAR(w.root.height.value(), 56.0 + 14 + 17 + 15 + 15 + 27, 1e-9);
  };
  expectTrackLayout();

  w.setIdle(solver, true);
  solver.updateVariables();
  expectSpans({{"prevButton", &w.prev, 110, 137},
               {"playButton", &w.play, 152, 168},
               {"pauseButton", &w.pause, 152, 168},
               {"nextButton", &w.next, 183, 210},
               {"clippedLabelHolder", &w.holder, 136, 290}},
              "idle layout");
  EXPECT_NEAR(w.prev.y.value(), w.slider.y.value(), 1e-9);
  EXPECT_NEAR(w.root.height.value(), w.slider.y.value() + 27 + 18, 1e-9);

  w.setIdle(solver, false);
  solver.updateVariables();
  expectTrackLayout();
}

TEST(WidgetSystem, PositionConstantMovesOnlyItsLabel) {
  const WidgetSystem w;
  Solver solver;
  w.install(solver);
  solver.setConstant(w.titlePosition, 57.0);  // title.left = holder.left - 57
  solver.updateVariables();
  EXPECT_NEAR(w.title.x.value(), 136.0 - 57.0, 1e-9);
  EXPECT_NEAR(w.artist.x.value(), 136.0, 1e-9);
  EXPECT_NEAR(w.holder.x.value(), 136.0, 1e-9);
  solver.setConstant(w.titlePosition, 0.0);
  solver.updateVariables();
  EXPECT_NEAR(w.title.x.value(), 136.0, 1e-9);
}

}  // namespace
}  // namespace layout::testing
