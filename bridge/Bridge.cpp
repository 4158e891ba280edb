#include "bridge/Bridge.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <utility>

#include "bridge/ArtworkSource.h"
#include "bridge/CommandMapping.h"
#include "bridge/PlayerChoice.h"
#include "bridge/StateMapping.h"
#include "protocol/CommandURL.h"
#include "protocol/PrintableText.h"
#include "protocol/StateRecord.h"

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// What libdbus says, as a signal of the connection itself, when the bus goes.
const QString kLocalPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString kLocalInterface = QStringLiteral("org.freedesktop.DBus.Local");

bool isPlayerName(const QString& name) {
  return name.startsWith(QLatin1String(kMprisNamePrefix)) &&
         name.size() > qsizetype(sizeof kMprisNamePrefix - 1);
}

QDBusMessage propertiesCall(const QString& owner, const QString& method) {
  auto call = QDBusMessage::createMethodCall(owner, kPlayerPath, kPropertiesInterface, method);
  if (method == QStringLiteral("GetAll")) {
    call << kPlayerInterface;
  } else {
    call << kPlayerInterface << QStringLiteral("Position");
  }
  return call;
}

}  // namespace

Bridge::Bridge(QDBusConnection bus, protocol::ContainerWriter writer, QString pinned,
               Reporter reporter)
    : bus_(std::move(bus)),
      writer_(std::move(writer)),
      pinned_(std::move(pinned)),
      reporter_(std::move(reporter)),
      artwork_(
          fetchArtwork,
          [this](const QString& artUrl, const Artwork& artwork) {
            artworkFetched(artUrl, artwork);
          },
          kArtworkSpacing) {
  publishSoon_.setSingleShot(true);
  publishSoon_.setInterval(0);
  connect(&publishSoon_, &QTimer::timeout, this, [this] { publish(); });
  tick_.setInterval(kPositionInterval);
  connect(&tick_, &QTimer::timeout, this, [this] {
    const auto found = followed_ ? players_.find(*followed_) : players_.end();
    if (found != players_.end() && found->second.playing) {
      requestPosition();
    } else {
      publish();
    }
  });
}

bool Bridge::start() {
  // Signals first, then the list: a player that comes in between is seen twice,
  // never missed.
  const bool subscribed =
      bus_.connect(QString(), kLocalPath, kLocalInterface, QStringLiteral("Disconnected"), this,
                   SLOT(onBusDisconnected())) &&
      bus_.connect(kBusService, kBusPath, kBusService, QStringLiteral("NameOwnerChanged"), this,
                   SLOT(onNameOwnerChanged(QString, QString, QString))) &&
      bus_.connect(QString(), kPlayerPath, kPropertiesInterface,
                   QStringLiteral("PropertiesChanged"), this,
                   SLOT(onPropertiesChanged(QDBusMessage))) &&
      bus_.connect(QString(), kPlayerPath, kPlayerInterface, QStringLiteral("Seeked"), this,
                   SLOT(onSeeked(QDBusMessage)));
  if (!subscribed) {
    report("cannot follow the session bus: " + bus_.lastError().message().toStdString());
    return false;
  }
  writer_.removeLeftovers();
  // A player that died left its last state; it plays nothing now.
  writer_.pauseAbandonedState();
  publish();
  listPlayers();
  return true;
}

void Bridge::stop() {
  tick_.stop();
  publishSoon_.stop();
  writer_.removeAll();
}

void Bridge::onBusDisconnected() {
  if (busLost_) return;
  busLost_ = true;
  // Every player was reached through the bus: none is followed any more.
  players_.clear();
  followed_.reset();
  publish();
  tick_.stop();
  emit busLost();
}

void Bridge::listPlayers() {
  callAsync(
      QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                     QStringLiteral("ListNames")),
      [this](const QDBusMessage& reply) {
        const QVariant names = reply.arguments().value(0);
        if (names.metaType() != QMetaType::fromType<QStringList>()) return;
        for (const QString& name : names.toStringList()) {
          if (!isPlayerName(name) || players_.count(name)) continue;
          auto call = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusService,
                                                     QStringLiteral("GetNameOwner"));
          call << name;
          callAsync(call, [this, name](const QDBusMessage& owner) {
            const QVariant unique = owner.arguments().value(0);
            // A name-owner signal may have come first: it is newer.
            if (unique.metaType() == QMetaType::fromType<QString>() && !players_.count(name)) {
              addPlayer(name, unique.toString());
            }
          });
        }
      });
}

void Bridge::onNameOwnerChanged(const QString& name, const QString&, const QString& newOwner) {
  if (!isPlayerName(name)) return;
  players_.erase(name);
  if (!newOwner.isEmpty()) {
    addPlayer(name, newOwner);
  } else {
    update();
  }
}

void Bridge::addPlayer(const QString& name, const QString& owner) {
  Player player;
  player.owner = owner;
  player.appeared = ++counter_;
  players_[name] = player;
  load(name);
  update();
}

void Bridge::load(const QString& name) {
  const auto found = players_.find(name);
  if (found == players_.end()) return;
  Player& player = found->second;
  // A flood of "changed, ask for it" signals costs one call on its way and
  // one after it, not one each: the answer to a later call holds every
  // change made before it.
  if (player.loadPending) {
    player.loadAgain = true;
    return;
  }
  player.loadPending = true;
  const QString owner = player.owner;
  callAsync(propertiesCall(owner, QStringLiteral("GetAll")),
            [this, name, owner](const QDBusMessage& reply) {
              const auto player = players_.find(name);
              // The reply of a player that has gone, or been replaced, is stale.
              if (player == players_.end() || player->second.owner != owner) return;
              player->second.loadPending = false;
              const bool again = std::exchange(player->second.loadAgain, false);
              if (const auto properties = variantMap(reply.arguments().value(0))) {
                applyProperties(name, *properties);
              }
              if (again) load(name);
            });
}

void Bridge::applyProperties(const QString& name, const QVariantMap& properties) {
  Player& player = players_.at(name);
  if (properties.contains(QStringLiteral("PlaybackStatus"))) {
    const bool playing = boundedText(properties.value(QStringLiteral("PlaybackStatus"))) ==
                         QStringLiteral("Playing");
    if (playing != player.playing) player.playChange = ++counter_;
    player.playing = playing;
  }
  if (properties.contains(QStringLiteral("Metadata"))) {
    player.track = trackFromMetadata(
        variantMap(properties.value(QStringLiteral("Metadata"))).value_or(QVariantMap()));
  }
  if (const auto position = microseconds(properties.value(QStringLiteral("Position")))) {
    player.position = *position;
  }
  update();
  // A change of track or of playing moves the position too, and players do
  // not say where to: asked at once rather than at the next tick.
  if (followed_ == name) requestPosition();
}

Bridge::Player* Bridge::playerOwnedBy(const QString& owner, QString* name) {
  for (auto& [busName, player] : players_) {
    if (player.owner == owner) {
      if (name) *name = busName;
      return &player;
    }
  }
  return nullptr;
}

void Bridge::onPropertiesChanged(const QDBusMessage& message) {
  QString name;
  if (!playerOwnedBy(message.service(), &name)) return;
  const QList<QVariant> arguments = message.arguments();
  if (arguments.value(0).metaType() != QMetaType::fromType<QString>() ||
      arguments.value(0).toString() != kPlayerInterface) {
    return;
  }
  const auto changed = variantMap(arguments.value(1));
  if (changed) applyProperties(name, *changed);
  // Properties a player only says have changed are fetched.
  const QVariant invalidated = arguments.value(2);
  if (invalidated.metaType() == QMetaType::fromType<QStringList>() &&
      !invalidated.toStringList().isEmpty()) {
    load(name);
  }
}

void Bridge::onSeeked(const QDBusMessage& message) {
  QString name;
  Player* player = playerOwnedBy(message.service(), &name);
  if (!player) return;
  if (const auto position = microseconds(message.arguments().value(0))) {
    player->position = *position;
    if (followed_ == name) publishSoon();
  }
}

void Bridge::requestPosition() {
  const auto found = followed_ ? players_.find(*followed_) : players_.end();
  if (found == players_.end()) return;
  const QString name = found->first;
  Player& player = found->second;
  // One question at a time: a player that does not answer is not asked again
  // until the time limit has passed.
  if (player.positionPending) return;
  player.positionPending = true;
  const QString owner = player.owner;
  callAsync(propertiesCall(owner, QStringLiteral("Get")),
            [this, name, owner](const QDBusMessage& reply) {
              const auto found = players_.find(name);
              if (found == players_.end() || found->second.owner != owner) return;
              found->second.positionPending = false;
              if (reply.type() != QDBusMessage::ReplyMessage) return;
              if (const auto position = microseconds(reply.arguments().value(0))) {
                found->second.position = *position;
              }
              if (followed_ == name) publishSoon();
            });
}

void Bridge::callAsync(const QDBusMessage& call, std::function<void(const QDBusMessage&)> done) {
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMilliseconds), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [done = std::move(done)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            // Errors and time-outs reach `done` too, as error messages: whoever
            // waits for an answer must learn that none is coming.
            done(finished->reply());
          });
}

void Bridge::update() {
  std::vector<PlayerCandidate> candidates;
  for (const auto& [name, player] : players_) {
    candidates.push_back({name, player.playing, player.playChange, player.appeared});
  }
  const auto chosen = choosePlayer(candidates, pinned_);
  if (chosen != followed_) {
    followed_ = chosen;
    if (followed_) requestPosition();
  }
  publishSoon();
}

void Bridge::publishSoon() {
  if (!publishSoon_.isActive()) publishSoon_.start();
}

void Bridge::publish() {
  publishSoon_.stop();
  const auto found = followed_ ? players_.find(*followed_) : players_.end();
  const bool following = found != players_.end();
  const protocol::PlaybackState state =
      following
          ? playbackStateFor(found->second.track, found->second.playing, found->second.position)
          : idleState();
  publishArtwork();
  const auto published = writer_.publishState(protocol::encodeStateRecord(state));
  if (!published) report(published.error());
  if (published) lastProblem_.clear();
  // While a player plays its position moves; otherwise the files settle once
  // and nothing more is written until something changes.
  const bool moving = following && found->second.playing && found->second.track.hasTrack();
  if (!moving && published && writer_.settled()) {
    tick_.stop();
  } else if (!tick_.isActive()) {
    tick_.start();
  }
}

void Bridge::publishArtwork() {
  const auto found = followed_ ? players_.find(*followed_) : players_.end();
  ArtworkSource source;  // all empty: no track
  if (found != players_.end() && found->second.track.hasTrack()) {
    const TrackMetadata& track = found->second.track;
    // Copies of shared strings: a data: URL of megabytes is compared, and
    // kept, at no cost.
    source = {found->second.owner, track.trackId.value_or(QString()), track.title, track.artUrl};
  }
  if (source == artworkSource_) return;
  artworkSource_ = source;
  const QString artUrl = source.artUrl;
  wantedArtUrl_ = artUrl;
  if (artUrl.isEmpty()) {
    artworkFetched(artUrl, Artwork());
    return;
  }
  // A new track with the same picture: the same data: URL gives the same
  // artwork (or none again); the same file is only looked at, on the
  // fetcher's thread, to see that it is unchanged.
  if (decidedArtwork_ && decidedArtwork_->artUrl == artUrl && !decidedArtwork_->identity &&
      artUrl.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
    return;
  }
  // The artwork shown stays until the new one is ready.
  artwork_.fetch(artUrl);
}

void Bridge::artworkFetched(const QString& artUrl, const Artwork& artwork) {
  // The artwork of a URL that a newer track has left behind is dropped.
  if (artUrl != wantedArtUrl_) return;
  if (artwork.outcome == Artwork::Outcome::Unchanged) {
    // The file the artwork was decided from, as it was: the same decision.
    // Decided from another since the fetch began, it is looked at again.
    if (!decidedArtwork_ || decidedArtwork_->identity != artwork.identity) artwork_.fetch(artUrl);
    return;
  }
  const bool shows = artwork.outcome == Artwork::Outcome::Bytes;
  // Unknown (at the start, or after a failure): a file may be there.
  const bool showing = !decidedArtwork_ || decidedArtwork_->shows;
  if (shows || showing) {
    const auto written = shows ? writer_.writeArtwork(artwork.bytes) : writer_.removeArtwork();
    if (!written) {
      report(written.error());
      decidedArtwork_.reset();
      artwork_.setDecided(std::nullopt);
      artworkSource_.reset();  // tried again at the next publication
      return;
    }
  }
  decidedArtwork_ = DecidedArtwork{artUrl, artwork.identity, shows};
  // A file that gave no picture is not read again either while it stays.
  artwork_.setDecided(artwork.identity);
}

std::string Bridge::handleCommandURL(std::string_view url) {
  const protocol::ParsedCommand parsed = protocol::parseCommandURL(url);
  if (!parsed.command) {
    report(parsed.error);
    return parsed.error;
  }
  if (busLost_) return "the session bus has gone";
  const auto found = followed_ ? players_.find(*followed_) : players_.end();
  if (found == players_.end()) return "no MPRIS player to control";
  const auto call = mprisCallFor(*parsed.command, found->second.track);
  if (!call) return "the track has no id or no length to seek in";
  auto message = QDBusMessage::createMethodCall(found->second.owner, kPlayerPath, kPlayerInterface,
                                                call->method);
  message.setArguments(call->arguments);
  const QString name = *followed_;
  const QString owner = found->second.owner;
  callAsync(message, [this, name, owner, method = call->method](const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ErrorMessage) {
      report(name.toStdString() + " refused " + method.toStdString() + ": " +
             protocol::printableText(reply.errorMessage().left(200).toStdString()));
    }
    // What the player did shows in its properties; not every player says so.
    const auto player = players_.find(name);
    if (player != players_.end() && player->second.owner == owner) load(name);
  });
  return {};
}

void Bridge::report(const std::string& message) {
  if (message == lastProblem_) return;
  lastProblem_ = message;
  reporter_(message);
}
