/*
 * Checks which of several players is chosen, and how a pinned name overrides that. Each row lists
 * candidates with their playing flag and two counters, and names the bus name expected, or none.
 */
#include <gtest/gtest.h>

#include "bridge/PlayerChoice.h"

namespace {

// Puts the MPRIS prefix before a short name. Both counters grow with time: a larger playChange
// means a later change, 0 that it never played, and a larger appeared that it came later.
PlayerCandidate player(const char* name, bool playing, std::uint64_t playChange,
                       std::uint64_t appeared) {
  return {QString("org.mpris.MediaPlayer2.") + name, playing, playChange, appeared};
}

TEST(PlayerChoice, ThePlayingOneElseTheOneThatPlayedLastElseTheNewest) {
  struct Case {
    const char* what;
    std::vector<PlayerCandidate> players;
    const char* pinned;
    std::optional<QString> chosen;
  };
  // Playing outranks the counters: b with 3 beats a stopped a with 9. A pin matches the whole name
  // or one followed by a dot and an instance, and falls back to nobody: mpvx, though playing, is
  // not chosen for mpv.
  const Case cases[] = {
      {"none", {}, "", std::nullopt},
      {"the one playing",
       {player("a", false, 9, 1), player("b", true, 3, 2)},
       "",
       "org.mpris.MediaPlayer2.b"},
      {"of two playing, the later",
       {player("a", true, 5, 1), player("b", true, 3, 2)},
       "",
       "org.mpris.MediaPlayer2.a"},
      {"none playing: the one that stopped last",
       {player("a", false, 4, 1), player("b", false, 6, 2), player("c", false, 0, 3)},
       "",
       "org.mpris.MediaPlayer2.b"},
      {"none ever played: the newest",
       {player("a", false, 0, 1), player("b", false, 0, 2)},
       "",
       "org.mpris.MediaPlayer2.b"},
      {"pinned, though another plays",
       {player("vlc", false, 0, 1), player("mpv", true, 3, 2)},
       "vlc",
       "org.mpris.MediaPlayer2.vlc"},
      {"pinned names its instances",
       {player("mpv.instance42", false, 0, 1), player("vlc", true, 3, 2)},
       "mpv",
       "org.mpris.MediaPlayer2.mpv.instance42"},
      {"pinned is no prefix of another name", {player("mpvx", true, 3, 1)}, "mpv", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choosePlayer(c.players, c.pinned), c.chosen) << c.what;
  }
}

}  // namespace
