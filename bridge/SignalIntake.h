#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "bridge/PlayerChanges.h"

namespace bridge {

// Takes in the PropertiesChanged and Seeked signals of the players the
// bridge follows, on the bus connection's own thread, as fast as the bus
// delivers them, and hands what they changed to the main thread a few times
// a second.
//
// The signals are read in a libdbus filter, straight from the message
// (SignalReading.h), before Qt makes an event of them for another thread:
// each is read once, bounded, merged into what its player has waiting (the
// newest value of each property wins) and freed at once. The bus sends the
// bridge only the signals of players it listens to (a match rule for each),
// and a player that signals past kMaxSignals or kMaxBytes within one
// kWindow is not listened to for kQuietTime: the bus then drops its flood
// instead of queueing it for the bridge. So however large or fast a flood, nothing piles
// up in the bus daemon or behind the bridge's main thread.
class SignalIntake : public QObject {
  Q_OBJECT

 public:
  // Gets what the player with the unique name `sender` changed.
  using Deliver = std::function<void(const QString& sender, PlayerChanges changes)>;
  // Told of a player whose flood made the bridge stop listening to it
  // (`listening` false), and of that player listened to again (true): what
  // it changed meanwhile is to be asked for.
  using Quieted = std::function<void(const QString& sender, bool listening)>;

  // What came in meanwhile is handed on at most this often; the first
  // change after a quiet spell goes at once.
  static constexpr auto kSpacing = std::chrono::milliseconds(100);
  // A player that sends more than this within one window is not listened
  // to for a while. Short, so that a flood is caught before the bus has
  // much of it queued: a player's burst at a change of track is a few
  // signals, a seek slider's drag sends a few a window.
  static constexpr auto kWindow = std::chrono::milliseconds(100);
  static constexpr int kMaxSignals = 20;
  static constexpr long kMaxBytes = 8L << 20;
  static constexpr auto kQuietTime = std::chrono::seconds(2);
  // Players whose changes may wait for one hand-over; the signals of more
  // are dropped until it.
  static constexpr std::size_t kMaxWaitingSenders = 256;

  SignalIntake(QDBusConnection bus, Deliver deliver, Quieted quieted);
  ~SignalIntake() override;
  SignalIntake(const SignalIntake&) = delete;
  SignalIntake& operator=(const SignalIntake&) = delete;

  // Starts taking in signals; empty when it does, else why not.
  std::string start();
  // Listens to the player with the unique name `sender`, or stops.
  // Listening is asked of the bus before any call that follows it, so the
  // answer to such a call is never older than the first signal taken in.
  void listen(const QString& sender);
  void forget(const QString& sender);

  // What the filter, on the bus thread, and the main thread share.
  struct Inbox;

 private:
  void handOverSoon();
  void handOver();
  void askBus(const char* method, const QString& sender);
  void resume(const QString& sender);

  QDBusConnection bus_;
  Deliver deliver_;
  Quieted quieted_;
  // Shared with the filter, which the connection keeps to its end.
  std::shared_ptr<Inbox> inbox_;
  QTimer spacing_;
  std::chrono::steady_clock::time_point lastHandOver_;
};

}  // namespace bridge
