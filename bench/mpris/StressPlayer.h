#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

namespace bench {

// A player on the session bus ("org.mpris.MediaPlayer2.stress") that
// loads the bridge: a new track at a steady interval, or a flood of
// property changes.
class StressPlayer : public QObject {
  Q_OBJECT

 public:
  bool start();
  // A new track every `interval`, each naming `artUrl`.
  void churn(const QString& artUrl, std::chrono::milliseconds interval);
  // About `perSecond` changes a second for `seconds`; then a line on stdout.
  void flood(int perSecond, int seconds);

  QVariantMap metadata() const { return metadata_; }

 private:
  void newTrack();
  void signalChanged(const QVariantMap& changed, const QStringList& invalidated = {});

  QVariantMap metadata_;
  QString artUrl_;
  QTimer timer_;
  int tracks_ = 0;
};

class StressPlayerInterface : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(qlonglong Position READ position)

 public:
  explicit StressPlayerInterface(StressPlayer* player)
      : QDBusAbstractAdaptor(player), player_(player) {}
  QString playbackStatus() const { return "Playing"; }
  QVariantMap metadata() const { return player_->metadata(); }
  qlonglong position() const { return 0; }

 private:
  StressPlayer* player_;
};

}  // namespace bench
