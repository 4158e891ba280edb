#pragma once

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "player/Playback.h"
#include "protocol/ContainerWriter.h"
#include "protocol/ReportThrottle.h"

namespace player {

// vesk-player's running core: plays, keeps the container's files up to date
// and carries out command URLs.
class Player {
 public:
  using Reporter = std::function<void(const std::string& message)>;

  // How often the files are rewritten while something moves: the widget
  // reads twice a second, and this keeps its seconds from skipping.
  static constexpr auto kPublishInterval = std::chrono::milliseconds(250);

  Player(Playback playback, protocol::ContainerWriter writer, Reporter reporter);

  // How often a player that writes nothing (paused) still checks that the
  // container is its own.
  static constexpr auto kOwnershipCheckInterval = std::chrono::seconds(1);

  // Writes the first artwork and state, and starts the clock.
  void start();
  // Removes the files: a player that has stopped shows nothing. An orphan
  // removes nothing: the files may be another player's.
  void stop();

  // Asks `owns` before every write and once a second whether this player is
  // still the one that writes the container; once it is not, it writes
  // nothing more and calls `orphaned`, once.
  void guardWrites(std::function<bool()> owns, std::function<void()> orphaned);
  bool orphaned() const { return orphaned_; }

  // Carries out a command URL; empty when done, else why not (also reported).
  // A command whose outcome cannot be written (a full disk) is a failure
  // too: the widget would never see it.
  std::string handleCommandURL(std::string_view url);

  const Playback& playback() const { return playback_; }

 private:
  // Brings the files up to date; empty when they are, else the first error.
  std::string publish();
  // Whether it may write; an orphan from the first "no" on.
  bool stillOwner();
  // Every track's artwork, drawn at the first call.
  const std::vector<std::string>& drawArtworks();
  // Tells each distinct problem once, until the files are written again.
  void report(const std::string& message);

  Playback playback_;
  // Each track's artwork, encoded once as the player starts: drawing uses
  // Qt's thread pool, and a thread made later, when clients may hold every
  // descriptor, would end the process (see protocol/DescriptorBudget.h).
  std::vector<std::string> artworks_;
  protocol::ContainerWriter writer_;
  Reporter reporter_;
  // Refused URLs come from whoever can reach the socket, as fast as it likes.
  protocol::ReportThrottle refusals_;
  QTimer timer_;
  QTimer ownershipCheck_;
  std::function<bool()> owns_;
  std::function<void()> onOrphaned_;
  bool orphaned_ = false;
  std::optional<std::uint64_t> publishedTrack_;
  std::set<std::string> problems_;  // told since the files were last all written
};

}  // namespace player
