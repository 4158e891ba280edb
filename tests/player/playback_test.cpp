/*
 * Checks the position, track and displayed times of a Playback that reads its time from a function
 * the test supplies. Adding to `now` is all it takes to let time pass; advance() is then called
 * where the playlist should move on past the end of a track.
 */
#include <gtest/gtest.h>

#include "player/Playback.h"

namespace {

using player::Playback;
using player::Track;

// The lengths of 232, 100 and 10 seconds are what the expected times below are worked out from.
std::vector<Track> tracks() {
  using Motif = Track::Motif;
  using Format = Track::ArtworkFormat;
  return {
      {"One", "A", "X", 232, 0, 0, Motif::Circles, Format::PNG},
      {"Two", "B", "Y", 100, 0, 0, Motif::Grid, Format::JPEG},
      {"Three", "C", "Z", 10, 0, 0, Motif::Waves, Format::PNG},
  };
}

class PlaybackTest : public testing::Test {
 protected:
  // Declared before `playback` so that it is initialised first: the clock function reads it
  // through `this`.
  double now = 1000.0;
  Playback playback{tracks(), [this] { return now; }, true};
};

TEST_F(PlaybackTest, PlaysInRealTimeAndShowsTheTimesAsADisplayDoes) {
  now += 67.4;
  const auto state = playback.state();
  EXPECT_EQ(state.title, "One");
  EXPECT_EQ(state.artist, "A");
  EXPECT_EQ(state.album, "X");
  EXPECT_EQ(state.elapsed, "1:07");
  // 164.6 s are left, yet 2:45 is shown: the elapsed time drops its fraction, and 232 - 67 = 165,
  // so the two displayed times add up to the length.
  EXPECT_EQ(state.remaining, "-2:45");
  EXPECT_NEAR(*state.ratio, 67.4 / 232, 1e-12);
  EXPECT_TRUE(state.playing);
}

TEST_F(PlaybackTest, PauseHoldsThePositionAndSeekMovesIt) {
  now += 10;
  playback.togglePlay();
  now += 50;
  EXPECT_DOUBLE_EQ(playback.position(), 10);
  EXPECT_FALSE(playback.state().playing);

  // Half of 232 is 116. Seeking leaves the player paused, and the 4 s after the next toggle bring
  // it to 120.
  playback.seek(0.5);
  EXPECT_DOUBLE_EQ(playback.position(), 116);
  EXPECT_EQ(playback.state().elapsed, "1:56");
  EXPECT_EQ(playback.state().remaining, "-1:56");
  playback.togglePlay();
  now += 4;
  EXPECT_DOUBLE_EQ(playback.position(), 120);

  playback.seek(1.0);
  EXPECT_EQ(playback.state().elapsed, "3:52");
  EXPECT_EQ(playback.state().remaining, "-0:00");
  EXPECT_DOUBLE_EQ(*playback.state().ratio, 1.0);
}

TEST_F(PlaybackTest, NextAndPreviousGoRoundThePlaylistFromTheStart) {
  now += 30;
  playback.previous();
  EXPECT_EQ(playback.trackIndex(), 2u);
  EXPECT_DOUBLE_EQ(playback.position(), 0);
  EXPECT_TRUE(playback.playing());
  playback.next();
  EXPECT_EQ(playback.trackIndex(), 0u);
  playback.next();
  EXPECT_EQ(playback.trackIndex(), 1u);
  // Steps backwards and steps that wrap round count as changes too.
  EXPECT_EQ(playback.trackChanges(), 3u);
}

TEST_F(PlaybackTest, MovesOnAtTheEndOfATrackKeepingTheTimeOver) {
  playback.next();        // "Two", 100 s
  // One call to advance() has to cross two track ends: 113.5 - 100 - 10 leaves 3.5 s of "One",
  // reached by wrapping round.
  now += 100 + 10 + 3.5;  // past "Two" and "Three" as well
  playback.advance();
  EXPECT_EQ(playback.trackIndex(), 0u);
  EXPECT_DOUBLE_EQ(playback.position(), 3.5);

  // Paused at the end, it stays there.
  playback.seek(1.0);
  playback.togglePlay();
  now += 20;
  playback.advance();
  EXPECT_EQ(playback.trackIndex(), 0u);
  EXPECT_EQ(playback.state().remaining, "-0:00");
}

// An empty playlist has no index to wrap and no length to seek in, so each command must cope
// without a current track.
TEST(PlaybackWithoutTracks, ShowsNoTrackWhateverItIsTold) {
  double now = 0;
  Playback playback(
      {}, [&] { return now; }, true);
  playback.next();
  playback.previous();
  playback.togglePlay();
  playback.seek(0.5);
  now += 10;
  playback.advance();
  const auto state = playback.state();
  EXPECT_FALSE(state.title || state.artist || state.album || state.elapsed || state.ratio);
  EXPECT_FALSE(state.playing);
}

}  // namespace
