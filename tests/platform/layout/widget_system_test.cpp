// The widget's own system (see WidgetSystem.h) with the geometry its layout
// description gives for a root 320 points wide.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

struct Quantity {
  std::string name;
  double value;
};

// Everything the layout decides. In the idle layout the 999 row between the
// label holder and the buttons gives way by the three labels' heights
// together: how they share it is a tie, their sum is decided.
std::vector<Quantity> decidedGeometry(const WidgetSystem& w, bool idle) {
  const std::pair<const char*, const Frame*> frames[] = {
      {"root", &w.root},          {"albumArt", &w.albumArt}, {"holder", &w.holder},
      {"title", &w.title},        {"artist", &w.artist},     {"album", &w.album},
      {"prev", &w.prev},          {"play", &w.play},         {"pause", &w.pause},
      {"next", &w.next},          {"elapsed", &w.elapsed},   {"slider", &w.slider},
      {"remaining", &w.remaining}};
  const Variable* shared[] = {&w.title.height, &w.artist.y, &w.artist.height, &w.album.y,
                              &w.album.height};
  std::vector<Quantity> quantities;
  for (const auto& [name, f] : frames) {
    const std::pair<const char*, const Variable*> parts[] = {
        {".x", &f->x}, {".y", &f->y}, {".width", &f->width}, {".height", &f->height}};
    for (const auto& [part, v] : parts) {
      if (idle && std::find(std::begin(shared), std::end(shared), v) != std::end(shared)) continue;
      quantities.push_back({std::string(name) + part, v->value()});
    }
  }
  if (idle) {
    // Filled in place: GCC 12 at -O3 can misread the move of a temporary
    // holding a long literal as a copy out of bounds (-Warray-bounds).
    Quantity& together = quantities.emplace_back();
    together.name = "the labels' heights together";
    together.value = w.title.height.value() + w.artist.height.value() + w.album.height.value();
  }
  return quantities;
}

// The widget switches layouts and scrolls its title for as long as it runs.
// Thousands of rounds take the solver through what a few do not: rows that
// pivots passed over catching up again and again, and the ids each add takes
// being renumbered. Each round also takes one of the constraints out and puts
// it back, so that long-lived symbols come to sit behind newer ones and the
// renumbering moves them. Every round must give the geometry of the first.
TEST(WidgetSystem, ManyRoundsOfSwitchingAndScrollingKeepTheGeometry) {
  const WidgetSystem w;
  Solver solver;
  w.install(solver);
  constexpr double kScrolled = 57.0;
  auto apply = [&](bool idle, bool scrolled) {
    w.setIdle(solver, idle);
    solver.setConstant(w.titlePosition, scrolled ? kScrolled : 0.0);
    solver.updateVariables();
  };
  std::vector<Quantity> expected[2][2];  // [idle][scrolled], from the first round
  for (bool scrolled : {false, true}) {
    for (bool idle : {true, false}) {
      apply(idle, scrolled);
      expected[idle][scrolled] = decidedGeometry(w, idle);
    }
  }
  for (int round = 0; round < 2000; ++round) {
    const bool scrolled = round % 3 == 0;
    const Constraint& again = w.constraints[round % w.constraints.size()];
    solver.removeConstraint(again);
    solver.addConstraint(again);
    for (bool idle : {true, false}) {
      apply(idle, scrolled);
      const std::vector<Quantity> now = decidedGeometry(w, idle);
      for (std::size_t i = 0; i < now.size(); ++i) {
        ASSERT_NEAR(now[i].value, expected[idle][scrolled][i].value, 1e-9)
            << now[i].name << " in round " << round << (idle ? ", idle" : ", track")
            << (scrolled ? ", scrolled" : "") << ", after taking out and putting back "
            << again.toString();
      }
    }
  }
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
