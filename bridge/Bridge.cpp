#include "bridge/Bridge.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "bridge/ArtworkSource.h"
#include "bridge/CommandMapping.h"
#include "bridge/PlayerChoice.h"
#include "bridge/StateMapping.h"
#include "protocol/CommandURL.h"
#include "protocol/PrintableText.h"
#include "protocol/StateRecord.h"

namespace bridge {

namespace {

const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// What libdbus says, as a signal of the connection itself, when the bus goes.
const QString kLocalPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString kLocalInterface = QStringLiteral("org.freedesktop.DBus.Local");

bool isPlayerName(const QString& name) {
  return name.startsWith(QLatin1String(kMprisNamePrefix)) &&
         name.size() > qsizetype(sizeof kMprisNamePrefix - 1);
}

QDBusMessage propertiesCall(const QString& owner, const QString& method,
                            const QString& interface = kPlayerInterface) {
  auto call = QDBusMessage::createMethodCall(owner, kPlayerPath, kPropertiesInterface, method);
  if (method == QStringLiteral("GetAll")) {
    call << interface;
  } else {
    call << interface << QStringLiteral("Position");
  }
  return call;
}

}  // namespace

Bridge::Bridge(QDBusConnection bus, protocol::ContainerWriter writer, QString pinned,
               Reporter reporter)
    : bus_(std::move(bus)),
      writer_(std::move(writer)),
      reporter_(std::move(reporter)),
      choice_(std::move(pinned)),
      intake_(
          bus_,
          [this](const QString& owner, PlayerChanges changes) {
            applyChanges(owner, std::move(changes));
          },
          [this](const QString& owner, bool listening) { playerQuieted(owner, listening); }),
      artwork_(
          fetchArtwork,
          [this](const QString& artUrl, const Artwork& artwork) {
            artworkFetched(artUrl, artwork);
          },
          kArtworkSpacing) {
  publishSoon_.setSingleShot(true);
  publishSoon_.setInterval(0);
  connect(&publishSoon_, &QTimer::timeout, this, [this] { publish(); });
  takeover_.setSingleShot(true);
  connect(&takeover_, &QTimer::timeout, this, [this] { update(); });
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
                   SLOT(onNameOwnerChanged(QString, QString, QString)));
  if (!subscribed) {
    report("cannot follow the session bus: " + bus_.lastError().message().toStdString());
    return false;
  }
  // The players' own signals, however many and large, are read apart.
  if (const std::string error = intake_.start(); !error.empty()) {
    report("cannot follow the players' signals: " + error);
    return false;
  }
  writer_.removeLeftovers();
  // Replaces whatever state a player that died left, "playing" included.
  publish();
  listPlayers();
  return true;
}

void Bridge::stop() {
  tick_.stop();
  takeover_.stop();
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
  takeover_.stop();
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
  if (const auto gone = players_.find(name); gone != players_.end()) {
    const QString owner = gone->second.owner;
    players_.erase(gone);
    forgetOwner(owner);
  }
  if (!newOwner.isEmpty()) {
    addPlayer(name, newOwner);
  } else {
    update();
  }
}

void Bridge::forgetOwner(const QString& owner) {
  if (!playerOwnedBy(owner)) intake_.forget(owner);
}

void Bridge::addPlayer(const QString& name, const QString& owner) {
  // A player --player leaves out is not even asked about.
  if (!choice_.considers(name)) return;
  Player player;
  player.owner = owner;
  player.appeared = player.lastActive = ++counter_;
  players_[name] = player;
  // Before the first GetAll: its answer is then never older than a signal.
  intake_.listen(owner);
  load(name, Interface::Player);
  load(name, Interface::Root);
  update();
}

void Bridge::load(const QString& name, Interface interface) {
  const auto found = players_.find(name);
  if (found == players_.end()) return;
  Loading& loading = found->second.loads[int(interface)];
  // A flood of "changed, ask for it" signals costs one call on its way and
  // one after it, not one each: the answer to a later call holds every
  // change made before it.
  if (loading.pending) {
    loading.again = true;
    return;
  }
  loading.pending = true;
  const QString owner = found->second.owner;
  const QString& wanted = interface == Interface::Player ? kPlayerInterface : kRootInterface;
  callAsync(propertiesCall(owner, QStringLiteral("GetAll"), wanted),
            [this, name, owner, interface](const QDBusMessage& reply) {
              const auto player = players_.find(name);
              // The reply of a player that has gone, or been replaced, is stale.
              if (player == players_.end() || player->second.owner != owner) return;
              Loading& loading = player->second.loads[int(interface)];
              loading.pending = false;
              const bool again = std::exchange(loading.again, false);
              if (const auto properties = variantMap(reply.arguments().value(0))) {
                if (interface == Interface::Player) {
                  applyProperties(name, *properties);
                } else {
                  applyRootProperties(name, *properties);
                }
              }
              if (again) load(name, interface);
            });
}

void Bridge::applyProperties(const QString& name, const QVariantMap& properties) {
  Player& player = players_.at(name);
  if (properties.contains(QStringLiteral("PlaybackStatus"))) {
    const bool playing = boundedText(properties.value(QStringLiteral("PlaybackStatus"))) ==
                         QStringLiteral("Playing");
    if (playing != player.playing) {
      player.lastActive = ++counter_;
      if (playing) player.startedPlaying = counter_;
    }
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

void Bridge::applyRootProperties(const QString& name, const QVariantMap& properties) {
  Player& player = players_.at(name);
  if (const auto identity = boundedText(properties.value(QStringLiteral("Identity")))) {
    player.identity = *identity;
  }
  const QVariant canRaise = unwrapVariant(properties.value(QStringLiteral("CanRaise")));
  if (canRaise.metaType() == QMetaType::fromType<bool>()) player.canRaise = canRaise.toBool();
  publishSoon();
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

void Bridge::applyChanges(const QString& owner, PlayerChanges changes) {
  QString name;
  Player* player = playerOwnedBy(owner, &name);
  if (!player) return;
  if (!changes.player.isEmpty()) applyProperties(name, changes.player);
  if (!changes.root.isEmpty()) applyRootProperties(name, changes.root);
  if (changes.seekedTo) {
    player->position = *changes.seekedTo;
    if (followed_ == name) publishSoon();
  }
  // Properties a player only says have changed are fetched.
  if (changes.reloadPlayer) load(name, Interface::Player);
  if (changes.reloadRoot) load(name, Interface::Root);
}

void Bridge::playerQuieted(const QString& owner, bool listening) {
  QString name;
  Player* player = playerOwnedBy(owner, &name);
  if (!player) return;
  if (listening) {
    // What it changed meanwhile went unheard.
    load(name, Interface::Player);
    load(name, Interface::Root);
  } else if (!std::exchange(player->toldFlooding, true)) {
    report(name.toStdString() + " sent more than " + std::to_string(SignalIntake::kMaxSignals) +
           " signals (or 8 MiB of them) within 0.1 s; it is not listened to for 2 s at a time");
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

std::vector<PlayerChoice::Candidate> Bridge::candidates() const {
  std::vector<PlayerChoice::Candidate> all;
  for (const auto& [name, player] : players_) {
    all.push_back({name, player.playing, player.startedPlaying, player.lastActive});
  }
  return all;
}

void Bridge::update() {
  choice_.decide(candidates(), PlayerChoice::Clock::now());
  if (const auto due = choice_.takeoverDue()) {
    takeover_.start(std::chrono::ceil<std::chrono::milliseconds>(
        std::max(*due - PlayerChoice::Clock::now(), PlayerChoice::Clock::duration::zero())));
  } else {
    takeover_.stop();
  }
  follow(choice_.followed());
}

void Bridge::follow(const std::optional<QString>& followed) {
  if (followed != followed_) {
    followed_ = followed;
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
  protocol::PlaybackState state =
      following
          ? playbackStateFor(found->second.track, found->second.playing, found->second.position)
          : idleState();
  listPlayersIn(state);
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

void Bridge::listPlayersIn(protocol::PlaybackState& state) const {
  std::vector<std::pair<std::uint64_t, QString>> byAppearance;
  for (const auto& [name, player] : players_) byAppearance.emplace_back(player.appeared, name);
  std::sort(byAppearance.begin(), byAppearance.end());
  // A state record stays small however many players a session has; the
  // one shown is always listed.
  if (byAppearance.size() > kMaxListedPlayers) {
    const auto followed =
        std::find_if(byAppearance.begin(), byAppearance.end(),
                     [&](const auto& entry) { return entry.second == followed_; });
    if (followed != byAppearance.end() && followed >= byAppearance.begin() + kMaxListedPlayers) {
      byAppearance[kMaxListedPlayers - 1] = *followed;
    }
    byAppearance.resize(kMaxListedPlayers);
  }
  for (const auto& [appeared, name] : byAppearance) {
    const Player& player = players_.at(name);
    state.players.push_back(
        {playerId(name), shownPlayerName(player.identity, name), player.playing});
    if (name == followed_) state.player = state.players.back().name;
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
  if (!artwork.note.empty()) report(artwork.note);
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
  const ParsedBridgeCommand parsed = parseBridgeCommandURL(url);
  if (!parsed.command) {
    report(parsed.error);
    return parsed.error;
  }
  if (busLost_) return "the session bus has gone";
  switch (parsed.command->kind) {
    case BridgeCommand::Kind::ChoosePlayer:
      return choosePlayer(parsed.command->playerId);
    case BridgeCommand::Kind::Raise:
      return raise();
    case BridgeCommand::Kind::Player:
      break;
  }
  return carry(parsed.command->command);
}

std::string Bridge::choosePlayer(const std::string& id) {
  if (!choice_.choose(QLatin1String(kMprisNamePrefix) + QString::fromStdString(id), candidates())) {
    // The id is a bus name's: nothing in it to escape.
    std::string error = "choosePlayer: no player " + id + " on the bus";
    report(error);
    return error;
  }
  takeover_.stop();
  follow(choice_.followed());
  return {};
}

std::string Bridge::raise() {
  const auto found = followed_ ? players_.find(*followed_) : players_.end();
  if (found == players_.end()) return "no MPRIS player to control";
  const std::string name = shownPlayerName(found->second.identity, found->first);
  if (!found->second.canRaise) return name + " has no window to raise (CanRaise is false)";
  const QString busName = found->first;
  callAsync(QDBusMessage::createMethodCall(found->second.owner, kPlayerPath, kRootInterface,
                                           QStringLiteral("Raise")),
            [this, busName](const QDBusMessage& reply) {
              if (reply.type() == QDBusMessage::ErrorMessage) {
                report(busName.toStdString() + " refused Raise: " +
                       protocol::printableText(reply.errorMessage().left(200).toStdString()));
              }
            });
  return {};
}

std::string Bridge::carry(const protocol::Command& command) {
  const auto found = followed_ ? players_.find(*followed_) : players_.end();
  if (found == players_.end()) return "no MPRIS player to control";
  const auto call = mprisCallFor(command, found->second.track);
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
    if (player != players_.end() && player->second.owner == owner) load(name, Interface::Player);
  });
  return {};
}

void Bridge::report(const std::string& message) {
  if (message == lastProblem_) return;
  lastProblem_ = message;
  reporter_(message);
}

}  // namespace bridge
