// The scripted player's own process: this test binary, started again by a
// test with ScriptedPlayer::kVariable set.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ScriptedPlayer.h"

using bridge::ScriptedPlayer;

TEST(ScriptedPlayer, Serve) {
  if (!qEnvironmentVariableIsSet(ScriptedPlayer::kVariable)) GTEST_SKIP() << "the player's part";
  ScriptedPlayer player;
  ASSERT_TRUE(player.start());
  std::cout << "ready" << std::endl;
  QCoreApplication::exec();
}
