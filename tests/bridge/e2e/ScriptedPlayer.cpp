/*
 * Acts as an MPRIS player that plays nothing and whose state a test sets line by line. Each line
 * on standard input changes the metadata, announces it on the session bus and is answered with
 * "done", which is what BridgeFixture::say waits for.
 */
#include "ScriptedPlayer.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <iostream>

namespace bridge {

namespace {

const QString kPath = "/org/mpris/MediaPlayer2";
const QString kInterface = "org.mpris.MediaPlayer2.Player";

}  // namespace

ScriptedPlayer::ScriptedPlayer() : input_(STDIN_FILENO, QSocketNotifier::Read) {
  new ScriptedPlayerInterface(this);
  connect(&input_, &QSocketNotifier::activated, this, [this] { readCommand(); });
}

bool ScriptedPlayer::start() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // The object goes first, so whoever sees the name appear finds the player already behind it.
  return bus.registerObject(kPath, this) && bus.registerService("org.mpris.MediaPlayer2.scripted");
}

void ScriptedPlayer::togglePlay() {
  playing_ = !playing_;
  signalChanged({{"PlaybackStatus", playbackStatus()}});
}

void ScriptedPlayer::signalChanged(const QVariantMap& changed) {
  auto signal =
      QDBusMessage::createSignal(kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
  signal << kInterface << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

void ScriptedPlayer::readCommand() {
  // Read byte by byte because a buffered stream could swallow the following line too, and the
  // notifier would not fire for it again.
  std::string line;
  char c;
  while (::read(STDIN_FILENO, &c, 1) == 1 && c != '\n') line += c;
  if (line.empty()) {
    // At its end the input stays readable, so the notifier would otherwise fire without pause.
    input_.setEnabled(false);  // the test has gone
    return;
  }
  const QString text = QString::fromStdString(line);
  if (text.startsWith("track ")) {
    // Title, art URL and length in microseconds, parted by tabs. "track Song\t\t5000000" has a
    // length but no art; missing fields read as empty.
    const QStringList fields = text.mid(6).split('\t');
    metadata_ = {{"mpris:trackid",
                  QVariant::fromValue(QDBusObjectPath("/track/" + QString::number(++tracks_)))},
                 {"xesam:title", fields.value(0)}};
    if (!fields.value(1).isEmpty()) metadata_["mpris:artUrl"] = fields.value(1);
    if (!fields.value(2).isEmpty()) metadata_["mpris:length"] = fields.value(2).toLongLong();
    signalChanged({{"Metadata", metadata_}, {"PlaybackStatus", playbackStatus()}});
  } else if (text.startsWith("invalidate ")) {
    // Only that the metadata changed: a listener has to ask for it.
    const int count = text.mid(11).toInt();
    // "invalidate 3" sends three signals and leaves the title "Changed 3"; a count that is no
    // number reads as 0 and sends none.
    for (int i = 1; i <= count; ++i) {
      metadata_["xesam:title"] = "Changed " + QString::number(i);
      auto signal =
          QDBusMessage::createSignal(kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
      signal << kInterface << QVariantMap() << QStringList{"Metadata"};
      QDBusConnection::sessionBus().send(signal);
    }
  }
  // Sent for unknown lines too. endl flushes, without which the word would wait in the pipe's
  // buffer.
  std::cout << "done" << std::endl;
}

}  // namespace bridge
