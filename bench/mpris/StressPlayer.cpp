/*
 * Emits MPRIS PropertiesChanged signals on the session bus, either one per timer tick or in a
 * paced loop. Both paths change the shared metadata_ map and send through signalChanged, while the
 * adaptor reads that same map to answer property queries. start() comes first, since it fills the
 * map and registers the object.
 */
#include "StressPlayer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <iostream>

namespace bench {

namespace {
const QString kPath = "/org/mpris/MediaPlayer2";
}

bool StressPlayer::start() {
  // Parented to this player, which deletes it; attached before registerObject exports the
  // adaptors.
  new StressPlayerInterface(this);
  metadata_ = {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/track/0"))},
               {"xesam:title", QString("Calm")},
               {"mpris:length", qlonglong(300'000'000)}};
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object goes first, so whoever sees the name appear can already query it; if that fails,
  // the name is not requested.
  return bus.registerObject(kPath, this) && bus.registerService("org.mpris.MediaPlayer2.stress");
}

void StressPlayer::signalChanged(const QVariantMap& changed, const QStringList& invalidated) {
  auto signal =
      QDBusMessage::createSignal(kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
  signal << QString("org.mpris.MediaPlayer2.Player") << changed << invalidated;
  QDBusConnection::sessionBus().send(signal);
}

void StressPlayer::newTrack() {
  ++tracks_;
  metadata_["mpris:trackid"] =
      QVariant::fromValue(QDBusObjectPath("/track/" + QString::number(tracks_)));
  metadata_["xesam:title"] = "Track " + QString::number(tracks_);
  if (!artUrl_.isEmpty()) metadata_["mpris:artUrl"] = artUrl_;
  signalChanged({{"Metadata", metadata_}});
}

void StressPlayer::churn(const QString& artUrl, std::chrono::milliseconds interval) {
  artUrl_ = artUrl;
  connect(&timer_, &QTimer::timeout, this, [this] { newTrack(); });
  timer_.start(interval);
}

void StressPlayer::flood(int perSecond, int seconds) {
  // Sent in slices of a millisecond's worth, paced against the clock.
  QElapsedTimer clock;
  clock.start();
  long long sent = 0;
  const long long total = static_cast<long long>(perSecond) * seconds;
  while (sent < total) {
    // Computed from total elapsed time, so a late wake-up is caught up: at 2000 per second, 3 ms
    // gives 6 due.
    const long long due = clock.elapsed() * perSecond / 1000;
    while (sent < due && sent < total) {
      // Half name their new values, half only that they changed, as some
      // players do: those the bridge has to ask for.
      metadata_["xesam:title"] = "Flood " + QString::number(sent);
      // Tests the count before the increment: signal 0 only invalidates, signal 1 carries values.
      if (sent++ % 2) {
        signalChanged({{"Metadata", metadata_}, {"PlaybackStatus", QString("Playing")}});
      } else {
        signalChanged({}, {"Metadata", "PlaybackStatus"});
      }
    }
    QThread::usleep(500);
  }
  std::cout << "flood over " << sent << " signals in " << clock.elapsed() << " ms" << std::endl;
}

}  // namespace bench
