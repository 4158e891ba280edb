#pragma once

#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "player/Playback.h"
#include "protocol/ContainerWriter.h"
#include "protocol/ReportThrottle.h"

// vesk-player's running core: plays, keeps the container's files up to date
// and carries out command URLs.
class Player {
 public:
  using Reporter = std::function<void(const std::string& message)>;

  // How often the files are rewritten while something moves: the widget
  // reads twice a second, and this keeps its seconds from skipping.
  static constexpr auto kPublishInterval = std::chrono::milliseconds(250);

  Player(Playback playback, protocol::ContainerWriter writer, Reporter reporter);

  // Writes the first artwork and state, and starts the clock.
  void start();
  // Removes the files: a player that has stopped shows nothing.
  void stop();

  // Carries out a command URL; empty when done, else why not (also reported).
  // A command whose outcome cannot be written (a full disk) is a failure
  // too: the widget would never see it.
  std::string handleCommandURL(std::string_view url);

  const Playback& playback() const { return playback_; }

 private:
  // Brings the files up to date; empty when they are, else the first error.
  std::string publish();
  // Tells each distinct problem once, until the files are written again.
  void report(const std::string& message);

  Playback playback_;
  protocol::ContainerWriter writer_;
  Reporter reporter_;
  // Refused URLs come from whoever can reach the socket, as fast as it likes.
  protocol::ReportThrottle refusals_;
  QTimer timer_;
  std::optional<std::uint64_t> publishedTrack_;
  std::set<std::string> problems_;  // told since the files were last all written
};
