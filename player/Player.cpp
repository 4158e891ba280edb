#include "player/Player.h"

#include "player/Artwork.h"
#include "protocol/CommandURL.h"

namespace player {

Player::Player(Playback playback, protocol::ContainerWriter writer, Reporter reporter)
    : playback_(std::move(playback)),
      writer_(std::move(writer)),
      reporter_(std::move(reporter)),
      refusals_(reporter_) {
  timer_.setInterval(kPublishInterval);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] { publish(); });
  ownershipCheck_.setInterval(kOwnershipCheckInterval);
  QObject::connect(&ownershipCheck_, &QTimer::timeout, [this] { stillOwner(); });
}

void Player::guardWrites(std::function<bool()> owns, std::function<void()> orphaned) {
  owns_ = std::move(owns);
  onOrphaned_ = std::move(orphaned);
  ownershipCheck_.start();
}

bool Player::stillOwner() {
  if (orphaned_) return false;
  if (!owns_ || owns_()) return true;
  orphaned_ = true;
  timer_.stop();
  ownershipCheck_.stop();
  if (onOrphaned_) onOrphaned_();
  return false;
}

void Player::start() {
  // Only one player runs per user (it holds the socket's lock): what a
  // crashed one left half-written is nobody's.
  if (!stillOwner()) return;
  // Drawn once the lock is this player's (one that lost the race for it is
  // told so at once), and before any client is taken.
  drawArtworks();
  writer_.removeLeftovers();
  publish();
}

void Player::stop() {
  timer_.stop();
  ownershipCheck_.stop();
  if (stillOwner()) writer_.removeAll();
}

std::string Player::handleCommandURL(std::string_view url) {
  const protocol::ParsedCommand parsed = protocol::parseCommandURL(url);
  if (!parsed.command) {
    refusals_.report(parsed.error);
    return parsed.error;
  }
  switch (parsed.command->kind) {
    case protocol::CommandKind::Previous:
      playback_.previous();
      break;
    case protocol::CommandKind::TogglePlay:
      playback_.togglePlay();
      break;
    case protocol::CommandKind::Next:
      playback_.next();
      break;
    case protocol::CommandKind::Seek:
      playback_.seek(parsed.command->fraction);
      break;
  }
  // Written before the answer goes back, so a handler that has exited has
  // left its effect in the files.
  const std::string unwritten = publish();
  if (!unwritten.empty()) return "done, but not written for the widget: " + unwritten;
  return {};
}

std::string Player::publish() {
  // Another player may have the container by now (the runtime directory
  // made anew under this one): not one more write.
  if (!stillOwner()) return "this player no longer answers for the container";
  playback_.advance();
  std::string error;
  if (publishedTrack_ != playback_.trackChanges()) {
    const auto written = playback_.hasTrack()
                             ? writer_.writeArtwork(drawArtworks()[playback_.trackIndex()])
                             : writer_.removeArtwork();
    if (written) {
      publishedTrack_ = playback_.trackChanges();
    } else {
      error = written.error();
      report(error);
    }
  }
  const auto published = writer_.publishState(protocol::encodeStateRecord(playback_.state()));
  if (!published) {
    if (error.empty()) error = published.error();
    report(published.error());
  }
  if (error.empty() && !problems_.empty()) {
    problems_.clear();
    reporter_("the files are written again");
  }
  // Nothing moves while paused: once the files have settled, no more writes.
  const bool still = !playback_.playing() && writer_.settled() && error.empty();
  if (still) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start();
  }
  return error;
}

const std::vector<std::string>& Player::drawArtworks() {
  if (artworks_.empty()) {
    for (const Track& track : playback_.tracks()) {
      artworks_.push_back(encodedArtwork(track).toStdString());
    }
  }
  return artworks_;
}

void Player::report(const std::string& message) {
  // A lasting problem (a full disk, a runtime directory gone) is told once,
  // not four times a second, however the failures take turns.
  if (problems_.insert(message).second) reporter_(message);
}

}  // namespace player
