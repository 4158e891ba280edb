/*
 * Pins the exact text of the records encodeStateRecord writes, what pausedStateRecord makes of
 * such a record, and the time texts shown beside them. Records are compared as whole strings, so
 * key order, spacing, escaping and number format count as much as the values. The tests share no
 * state and touch no files.
 */
#include <gtest/gtest.h>

#include "protocol/StateRecord.h"

namespace protocol {
namespace {

TEST(StateRecord, EqualStatesGiveEqualBytesWithTextsKeptWhole) {
  PlaybackState state;
  state.title = "始発電車の窓から";
  state.artist = "A \"quoted\" artist";
  state.album = "City Lights";
  state.elapsed = "1:07";
  state.remaining = "-2:45";
  // The ratio is written rounded, 0.28763157 as 0.287632, while the texts go in unchanged apart
  // from the escaped quotes. Keys come out in alphabetical order, whatever order the fields were
  // set in.
  state.ratio = 0.28763157;
  state.playing = true;
  const std::string expected =
      R"({"album":"City Lights","artist":"A \"quoted\" artist","elapsed":"1:07",)"
      R"("playing":true,"ratio":0.287632,"remaining":"-2:45","title":"始発電車の窓から"})";
  EXPECT_EQ(encodeStateRecord(state), expected);
  EXPECT_EQ(encodeStateRecord(state), encodeStateRecord(PlaybackState(state)));
}

TEST(StateRecord, AStateWithNoTrackHoldsOnlyPlaying) {
  // Unset members are left out rather than written empty; playing is written even when false.
  EXPECT_EQ(encodeStateRecord(PlaybackState{}), R"({"playing":false})");
}

TEST(StateRecord, ThePlayersOfABridgeFollowTheTrackAsAnArrayOfObjects) {
  PlaybackState state;
  state.title = "Intro";
  state.player = "Beta \"B\"";
  // Each entry has a playing of its own: Alpha's true leaves the record's own playing false.
  state.players = {{"alpha", "Alpha", true}, {"beta.instance7", "Beta \"B\"", false}};
  EXPECT_EQ(encodeStateRecord(state),
            R"({"player":"Beta \"B\"","players":[{"id":"alpha","name":"Alpha","playing":true},)"
            R"({"id":"beta.instance7","name":"Beta \"B\"","playing":false}],)"
            R"("playing":false,"title":"Intro"})");
}

// What a player that died left "playing" becomes paused, whatever else any
// player wrote in it; anything else needs no change.
TEST(StateRecord, APlayingRecordIsPausedWithTheRestKept) {
  // No value means there is nothing to rewrite. Only a boolean true directly in a whole JSON
  // object is turned to false, so 1, "true", an object inside an array and cut-off text all give
  // none. A rewritten record has its keys sorted, which moves title behind ratio.
  struct Case {
    const char* record;
    std::optional<std::string> paused;
  } const cases[] = {
      {R"({"title":"Intro","playing":true,"ratio":0.5,"x-extra":[1]})",
       R"({"playing":false,"ratio":0.5,"title":"Intro","x-extra":[1]})"},
      {R"({"playing":true})", R"({"playing":false})"},
      {R"({"title":"Intro","playing":false})", std::nullopt},
      {R"({"title":"Intro"})", std::nullopt},
      {R"({"playing":1})", std::nullopt},
      {R"({"playing":"true"})", std::nullopt},
      {R"([{"playing":true}])", std::nullopt},
      {R"({"playing":tru)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pausedStateRecord(c.record), c.paused) << c.record;
}

TEST(StateRecord, TimesAsADisplayShowsThem) {
  // Minutes are padded only after an hour: 67 gives 1:07, but 3723 = 3600 + 2 * 60 + 3 gives
  // 1:02:03. Negative seconds count as zero.
  const std::pair<long long, const char*> elapsed[] = {
      {0, "0:00"},     {5, "0:05"},       {67, "1:07"},      {599, "9:59"},
      {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"}, {-3, "0:00"},
  };
  for (const auto& [seconds, text] : elapsed) EXPECT_EQ(elapsedText(seconds), text) << seconds;
  EXPECT_EQ(remainingText(165), "-2:45");
  // The minus sign stays even when nothing remains.
  EXPECT_EQ(remainingText(0), "-0:00");
}

}  // namespace
}  // namespace protocol
