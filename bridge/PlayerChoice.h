#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace bridge {

// Every MPRIS player's bus name starts with this.
inline constexpr char kMprisNamePrefix[] = "org.mpris.MediaPlayer2.";

// Whether `busName` is the player that `--player NAME` names: the name itself
// or one of its instances ("org.mpris.MediaPlayer2.NAME.instance42").
bool matchesPlayerName(const QString& busName, const QString& name);

// Which player the bridge follows, by one rule a person can predict: the one
// the user chose, else the one that most recently started playing. A player
// is never left because it paused, whoever paused it. When the followed
// player goes, the most recently active of the rest is followed, a playing
// one first, and a choice of the user's ends with the player chosen.
class PlayerChoice {
 public:
  using Clock = std::chrono::steady_clock;

  // What the choice looks at, on a counter of the bridge's that only goes up.
  struct Candidate {
    QString busName;
    bool playing = false;
    // When it last started playing; 0 when it never did.
    std::uint64_t startedPlaying = 0;
    // When it last started or stopped playing, or else appeared.
    std::uint64_t lastActive = 0;
  };

  // A player that starts playing takes over at most this often, so that one
  // toggling a thousand times a second is followed a few times a second.
  static constexpr auto kTakeoverSpacing = std::chrono::milliseconds(500);

  // `pinned`, when not empty, names the only players there are to follow
  // (`--player NAME`).
  explicit PlayerChoice(QString pinned);

  // Whether `busName` counts at all.
  bool considers(const QString& busName) const;

  // Decides again, from the players there are now. When a player that
  // started playing has to wait for kTakeoverSpacing, the time to decide
  // again is in takeoverDue().
  void decide(const std::vector<Candidate>& candidates, Clock::time_point now);
  // Follows `busName`, chosen by the user, until another is chosen or it
  // goes; false (and nothing changes) when it is no candidate.
  bool choose(const QString& busName, const std::vector<Candidate>& candidates);

  const std::optional<QString>& followed() const { return followed_; }
  std::optional<Clock::time_point> takeoverDue() const { return takeoverDue_; }

 private:
  QString pinned_;
  std::optional<QString> followed_;
  bool chosen_ = false;
  // The start of playing that the followed player was taken up for: only a
  // later start takes over.
  std::uint64_t followedStart_ = 0;
  std::optional<Clock::time_point> lastTakeover_;
  std::optional<Clock::time_point> takeoverDue_;
};

}  // namespace bridge
