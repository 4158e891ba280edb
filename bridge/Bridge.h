#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/ArtworkFetcher.h"
#include "bridge/BridgeCommand.h"
#include "bridge/PlayerChanges.h"
#include "bridge/PlayerChoice.h"
#include "bridge/SignalIntake.h"
#include "bridge/TrackMetadata.h"
#include "protocol/ContainerWriter.h"
#include "protocol/StateRecord.h"

namespace bridge {

// vesk-mpris's running core: follows the MPRIS players on the session bus
// (which one, PlayerChoice.h says), keeps the container's files showing the
// one it follows and listing them all, and carries the widget's commands to
// it. Everything happens on Qt's event loop; every call
// to a player is asynchronous and has a time limit, so a player that hangs
// holds up nothing.
class Bridge : public QObject {
  Q_OBJECT

 public:
  using Reporter = std::function<void(const std::string& message)>;

  // How often the position is asked for while playing: the widget reads
  // twice a second.
  static constexpr auto kPositionInterval = std::chrono::milliseconds(500);
  // How long a player may take to answer any call.
  static constexpr int kCallTimeoutMilliseconds = 2000;
  // At most this many artworks a second are read and written, the newest
  // first: a player that skips through tracks costs a few.
  static constexpr auto kArtworkSpacing = std::chrono::milliseconds(250);
  // Players listed in the state at most, the one shown among them.
  static constexpr std::size_t kMaxListedPlayers = 32;

  // `pinned`, when not empty, is the only player followed (`--player NAME`).
  Bridge(QDBusConnection bus, protocol::ContainerWriter writer, QString pinned, Reporter reporter);

  // Starts watching the bus and writes the first (idle) state.
  bool start();
  // Removes the files: a bridge that has stopped shows nothing.
  void stop();

  // Carries out a command URL; empty when it went to the player, else why not.
  std::string handleCommandURL(std::string_view url);

 signals:
  // The session bus has gone: the idle state is written, and no player can
  // be reached any more.
  void busLost();

 private slots:
  void onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
  void onBusDisconnected();

 private:
  // The two interfaces a player's properties are asked for on.
  enum class Interface { Player, Root };
  // One GetAll at a time: what changes meanwhile is fetched once after it.
  struct Loading {
    bool pending = false;
    bool again = false;
  };
  struct Player {
    QString owner;  // the unique name: replies and signals are matched by it
    TrackMetadata track;
    bool playing = false;
    std::int64_t position = 0;  // microseconds
    QString identity;           // its own name for itself, bounded; empty until known
    bool canRaise = false;
    // On counter_: when it appeared, last started playing, and last started
    // or stopped (PlayerChoice::Candidate).
    std::uint64_t appeared = 0;
    std::uint64_t startedPlaying = 0;
    std::uint64_t lastActive = 0;
    bool positionPending = false;
    Loading loads[2];
    bool toldFlooding = false;
  };

  void listPlayers();
  void addPlayer(const QString& name, const QString& owner);
  void load(const QString& name, Interface interface);
  void applyProperties(const QString& name, const QVariantMap& properties);
  void applyRootProperties(const QString& name, const QVariantMap& properties);
  // What a player's signals changed, as SignalIntake hands it over.
  void applyChanges(const QString& owner, PlayerChanges changes);
  void playerQuieted(const QString& owner, bool listening);
  // Stops listening to a player's unique name once it owns no name of ours.
  void forgetOwner(const QString& owner);
  void requestPosition();
  Player* playerOwnedBy(const QString& owner, QString* name = nullptr);
  // Calls `method` on `service`; `done` gets the reply when one came in time.
  void callAsync(const QDBusMessage& call, std::function<void(const QDBusMessage&)> done);

  // Chooses the player to follow and writes what it shows.
  void update();
  std::vector<PlayerChoice::Candidate> candidates() const;
  void follow(const std::optional<QString>& followed);
  std::string choosePlayer(const std::string& id);
  std::string raise();
  std::string carry(const protocol::Command& command);
  // Publishes once the events already queued have been handled: a burst of
  // signals costs one write.
  void publishSoon();
  void publish();
  void listPlayersIn(protocol::PlaybackState& state) const;
  void publishArtwork();
  void artworkFetched(const QString& artUrl, const Artwork& artwork);
  void report(const std::string& message);

  QDBusConnection bus_;
  protocol::ContainerWriter writer_;
  Reporter reporter_;
  std::map<QString, Player> players_;  // by well-known name
  PlayerChoice choice_;
  std::optional<QString> followed_;  // what choice_ said last
  QTimer takeover_;                  // when choice_ is to decide again
  std::uint64_t counter_ = 0;
  bool busLost_ = false;
  // What the artwork file was last made from: the player, its track and URL;
  // all empty for no track, none when it is to be made again.
  struct ArtworkSource {
    QString owner;
    QString trackId;
    QString title;
    QString artUrl;
    friend bool operator==(const ArtworkSource&, const ArtworkSource&) = default;
  };
  std::optional<ArtworkSource> artworkSource_;
  // The URL whose artwork is to be shown; empty for none.
  QString wantedArtUrl_;
  // What the artwork file was last decided from: the URL, the version of the
  // file read for it (none for a data: URL), and whether it gave a picture.
  // None before the first decision, and after a write that failed.
  struct DecidedArtwork {
    QString artUrl;
    std::optional<ArtFileIdentity> identity;
    bool shows = false;
  };
  std::optional<DecidedArtwork> decidedArtwork_;
  QTimer tick_;
  QTimer publishSoon_;
  std::string lastProblem_;
  SignalIntake intake_;
  // Last, so that it stops before anything its results reach goes.
  ArtworkFetcher artwork_;
};

}  // namespace bridge
