#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace protocol {

// What a player shows the widget. Absent texts are left out of the record; a
// state with no title, artist or album is the widget's idle layout.
struct PlaybackState {
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> album;
  std::optional<std::string> elapsed;    // formatted for display, "1:07"
  std::optional<std::string> remaining;  // formatted for display, "-2:45"
  std::optional<double> ratio;           // 0.0 at the track's start, 1.0 at its end
  bool playing = false;

  // Which players there are, for a widget that lets the user choose (what
  // vesk-mpris writes; none for a player that is its own only one).
  struct Player {
    std::string id;
    std::string name;
    bool playing = false;
  };
  std::optional<std::string> player;  // the name of the one shown
  std::vector<Player> players;        // left out when empty
};

// The state as a compact JSON object in UTF-8 with its keys in a fixed order,
// so that equal states give equal bytes. The ratio keeps six decimals, as
// many as a seek command carries.
std::string encodeStateRecord(const PlaybackState& state);

// `record`, a state record of any player's, with "playing" false and every
// other member kept; none when it is no JSON object or does not say
// "playing": true.
std::optional<std::string> pausedStateRecord(std::string_view record);

// Whole seconds as a player's display writes them: "0:05", "1:07", "1:02:03".
std::string elapsedText(long long seconds);
// The time still to play, with a minus sign: "-2:45".
std::string remainingText(long long seconds);

}  // namespace protocol
