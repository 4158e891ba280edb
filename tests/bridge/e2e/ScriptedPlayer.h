#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QVariantMap>

namespace bridge {

// An MPRIS player on the session bus, "org.mpris.MediaPlayer2.scripted",
// that a test drives through its standard input, one line at a time:
//
//   track TITLE<TAB>ART URL<TAB>LENGTH IN MICROSECONDS (empty for none)
//   invalidate N  (N signals that only say the metadata changed)
//
// Each line changes its properties and signals the change, as a player
// does; PlayPause toggles between playing and paused.
class ScriptedPlayer : public QObject {
  Q_OBJECT

 public:
  // The name of the environment variable that makes a test binary the player.
  static constexpr char kVariable[] = "VESK_SCRIPTED_PLAYER";

  ScriptedPlayer();
  // Registers the player; false when the bus refuses.
  bool start();

  QString playbackStatus() const { return playing_ ? "Playing" : "Paused"; }
  QVariantMap metadata() const { return metadata_; }
  void togglePlay();

 private:
  void readCommand();
  void signalChanged(const QVariantMap& changed);

  QSocketNotifier input_;
  QVariantMap metadata_;
  bool playing_ = true;
  int tracks_ = 0;
};

// The org.mpris.MediaPlayer2.Player interface of the player.
class ScriptedPlayerInterface : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(qlonglong Position READ position)

 public:
  explicit ScriptedPlayerInterface(ScriptedPlayer* player)
      : QDBusAbstractAdaptor(player), player_(player) {}
  QString playbackStatus() const { return player_->playbackStatus(); }
  QVariantMap metadata() const { return player_->metadata(); }
  qlonglong position() const { return 0; }

 public slots:
  void PlayPause() { player_->togglePlay(); }
  void Next() {}
  void Previous() {}
  void SetPosition(const QDBusObjectPath&, qlonglong) {}

 private:
  ScriptedPlayer* player_;
};

}  // namespace bridge
