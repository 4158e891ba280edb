// A burst of signals costs the bridge work in proportion to what changed,
// not to the number of signals: those that only say "changed, ask me" are
// answered by one call on its way and one after it.

#include <gtest/gtest.h>

#include "BridgeFixture.h"

using bridge::BridgeFixture;

namespace {

class SignalFloodTest : public BridgeFixture {};

TEST_F(SignalFloodTest, ABurstOfInvalidationsCostsAFewCalls) {
  QProcess& bridge = startBridge();
  QProcess& player = startScriptedPlayer();
  say(player, "track Calm\t\t60000000");
  ASSERT_TRUE(waitFor([&] { return state().value("title").toString() == "Calm"; }))
      << bridge.readAllStandardError().toStdString();

  // Every GetAll on the bus, from anyone, one line each.
  QProcess& monitor =
      startProcess("dbus-monitor", {"--profile",
                                    "type='method_call',interface='org.freedesktop.DBus."
                                    "Properties',member='GetAll'"});
  ASSERT_TRUE(waitFor([&] {
    monitor.waitForReadyRead(50);
    return monitor.bytesAvailable() > 0;  // its header: it is listening
  }));
  monitor.readAll();

  // The player sends them all before it answers any call.
  say(player, "invalidate 3000");
  EXPECT_TRUE(waitFor([&] { return state().value("title").toString() == "Changed 3000"; }))
      << state().value("title").toString().toStdString();
  QThread::msleep(300);  // any call still to come
  monitor.waitForReadyRead(100);
  const int calls = QString::fromUtf8(monitor.readAll()).count("GetAll");
  EXPECT_GE(calls, 1);
  EXPECT_LE(calls, 4) << "the bridge asked for every signal";
}

}  // namespace
