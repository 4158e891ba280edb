// Which player the bridge follows as players come, play, pause, are chosen
// and go: stories of a desktop told step by step, with the time in hand.

#include "bridge/PlayerChoice.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bridge::PlayerChoice;

using namespace std::chrono_literals;

// The players of a story and the choice made of them, as the bridge keeps
// them: a counter for activity, a clock the story moves.
class Desktop {
 public:
  // An empty name pins nothing, so that every player of the story may be followed.
  explicit Desktop(const char* pinned = "") : choice_(pinned) {}

  // Runs one step: "appear A", "play A", "pause A", "gone A", "choose A",
  // "wait 200" (milliseconds, then whatever is due is decided).
  bool step(const std::string& line) {
    std::istringstream words(line);
    std::string verb, name;
    words >> verb >> name;
    const QString busName = "org.mpris.MediaPlayer2." + QString::fromStdString(name);
    if (verb == "appear") {
      // A new player is not playing yet, but its appearance takes a number from the counter that
      // orders activity.
      players_[busName] = {busName, false, 0, ++counter_};
    } else if (verb == "play" || verb == "pause") {
      // Throws if the player has not appeared, so a story must let a player appear before it plays
      // or pauses.
      auto& player = players_.at(busName);
      player.playing = verb == "play";
      player.lastActive = ++counter_;
      // Only a start moves this number; a pause counts as activity but leaves the order of the
      // starts alone.
      if (player.playing) player.startedPlaying = counter_;
    } else if (verb == "gone") {
      players_.erase(busName);
    } else if (verb == "choose") {
      // Returns without a call to decide, so what is followed next is the work of choose alone.
      // False means the choice was refused.
      return choice_.choose(busName, candidates());
    } else if (verb == "wait") {
      now_ += std::chrono::milliseconds(std::stoi(name));
      // Stands in for the bridge's timer: time passing leads to a decision only once a postponed
      // takeover is due. A takeover due exactly now counts, which is why waits of 200 and 300 ms
      // add up to enough in the story about spacing.
      if (!choice_.takeoverDue() || *choice_.takeoverDue() > now_) return true;
    }
    choice_.decide(candidates(), now_);
    return true;
  }

  std::string followed() const {
    if (!choice_.followed()) return "none";
    // Cuts off "org.mpris.MediaPlayer2.", which is 23 characters long.
    return choice_.followed()->mid(23).toStdString();
  }

 private:
  // The map hands the players over in order of their bus names, not of their appearance, so the
  // choice has to go by the counter values in them.
  std::vector<PlayerChoice::Candidate> candidates() const {
    std::vector<PlayerChoice::Candidate> all;
    for (const auto& [name, player] : players_) all.push_back(player);
    return all;
  }

  PlayerChoice choice_;
  std::map<QString, PlayerChoice::Candidate> players_;
  std::uint64_t counter_ = 0;
  // The real clock is read once; after that only "wait" steps move the time, so the stories run
  // without sleeping.
  PlayerChoice::Clock::time_point now_ = PlayerChoice::Clock::now();
};

struct Story {
  const char* what;
  const char* pinned;
  // Each step, and the player followed after it ("no" after a choice that is refused).
  std::vector<std::pair<std::string, std::string>> steps;
};

TEST(PlayerChoice, FollowsTheLatestToStartPlayingOrTheChosenAndNeverLeavesOnAPause) {
  const Story stories[] = {
      {"the first to appear, before anyone plays", "", {{"appear a", "a"}, {"appear b", "a"}}},
      {"the one that starts playing last; a pause leaves it followed, whoever paused",
       "",
       {{"appear alpha", "alpha"},
        {"play alpha", "alpha"},
        {"appear beta", "alpha"},
        {"wait 600", "alpha"},
        {"play beta", "beta"},
        {"pause beta", "beta"},
        {"wait 600", "beta"},
        {"play beta", "beta"},
        {"wait 600", "beta"},
        {"pause alpha", "beta"},
        {"play alpha", "alpha"}}},
      {"the followed one gone: a playing one, else the most recently active",
       "",
       {{"appear a", "a"},
        {"appear b", "a"},
        {"appear c", "a"},
        {"appear d", "a"},
        {"play b", "b"},
        {"play c", "b"},
        {"wait 600", "c"},
        {"pause c", "c"},
        {"gone c", "b"},
        {"pause b", "b"},
        {"wait 600", "b"},
        {"play a", "a"},
        {"pause a", "a"},
        {"gone a", "b"},
        {"gone b", "d"},
        {"gone d", "none"}}},
      {"a choice holds against a player starting, and ends with the player chosen",
       "",
       {{"appear a", "a"},
        {"appear b", "a"},
        {"play a", "a"},
        {"choose b", "b"},
        {"wait 600", "b"},
        {"pause a", "b"},
        {"play a", "b"},
        {"choose nobody", "no"},
        {"choose a", "a"},
        {"wait 600", "a"},
        {"play b", "a"},
        {"gone a", "b"},
        {"wait 600", "b"},
        {"pause b", "b"},
        {"appear c", "b"},
        {"play c", "c"}}},
      {"a player starting right after a takeover waits for the spacing, if it still plays",
       "",
       {{"appear a", "a"},
        {"appear b", "a"},
        {"play a", "a"},
        {"play b", "b"},
        {"pause a", "b"},
        {"play a", "b"},
        {"wait 200", "b"},
        {"wait 300", "a"},
        {"pause b", "a"},
        {"play b", "a"},
        {"pause b", "a"},
        {"wait 600", "a"}}},
      {"--player leaves the others out",
       "mpv",
       {{"appear vlc", "none"},
        {"appear mpv.instance7", "mpv.instance7"},
        {"play vlc", "mpv.instance7"},
        {"choose vlc", "no"}}},
  };
  for (const Story& story : stories) {
    // Each story gets its own desktop, with no players, clock or choice left from the one before.
    Desktop desktop(story.pinned);
    for (const auto& [line, expected] : story.steps) {
      const bool taken = desktop.step(line);
      EXPECT_EQ(taken ? desktop.followed() : std::string("no"), expected)
          << story.what << ", after " << line;
    }
  }
}

// Runs 3 seconds of story time in steps of 1 ms, with two players that swap between playing and
// paused at every step.
TEST(PlayerChoice, APlayerTogglingAThousandTimesASecondTakesOverTwiceASecondAtMost) {
  Desktop desktop;
  desktop.step("appear calm");
  desktop.step("play calm");
  desktop.step("appear flapper");
  int takeovers = 0;
  std::string before = desktop.followed();
  desktop.step("appear other");
  for (int millisecond = 0; millisecond < 3000; ++millisecond) {
    // Two flapping players, so that each start would be a takeover.
    desktop.step(millisecond % 2 ? "pause flapper" : "play flapper");
    desktop.step(millisecond % 2 ? "play other" : "pause other");
    desktop.step("wait 1");
    // Looks once per millisecond, after the wait, so that a takeover that was postponed and fell
    // due in this step is counted too.
    if (desktop.followed() != before) ++takeovers;
    before = desktop.followed();
  }
  // At least one, or a choice that never changes would pass as well.
  EXPECT_GE(takeovers, 1);
  // With 500 ms between takeovers, 3 seconds have room for one at the start and six more.
  EXPECT_LE(takeovers, 7);
}

}  // namespace
