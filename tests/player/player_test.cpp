#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "player/Player.h"
#include "player/Playlist.h"
#include "tests/protocol/RuntimeDirectoryFixture.h"

namespace {

using player::builtInPlaylist;
using player::Playback;
using player::Player;

// A player writing a real container, whose files the kernel refuses to let
// grow past a size the test sets (RLIMIT_FSIZE): a write fails half-way, as
// on a full disk.
class PlayerTest : public protocol::RuntimeDirectoryFixture {
 protected:
  void SetUp() override {
    RuntimeDirectoryFixture::SetUp();
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    // A write past the limit then fails with EFBIG instead of ending the test.
    ::signal(SIGXFSZ, SIG_IGN);
  }
  void TearDown() override {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, SIG_DFL);
    RuntimeDirectoryFixture::TearDown();
  }

  void limitFileSize(rlim_t bytes) {
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  void liftFileSizeLimit() { ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved_), 0); }

  Player makePlayer() {
    auto writer = protocol::ContainerWriter::make("group");
    EXPECT_TRUE(writer) << writer.error();
    return Player(Playback(
                      builtInPlaylist(), [] { return 100.0; }, false),
                  std::move(*writer),
                  [this](const std::string& message) { reports.push_back(message); });
  }

  std::vector<std::string> reports;

 private:
  rlimit saved_{};
};

TEST_F(PlayerTest, ACommandItCannotWriteFailsAndEachErrorIsToldOnceUntilItClears) {
  Player player = makePlayer();
  player.start();
  ASSERT_TRUE(reports.empty()) << reports.front();

  // The artwork and the last-state file fail, each with its own error.
  limitFileSize(64);
  const std::string failed = player.handleCommandURL("vesk://next");
  EXPECT_NE(failed.find("File too large"), std::string::npos) << failed;
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(player.handleCommandURL("vesk://next").empty());
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "cannot write playbackimage.dat: File too large");
  EXPECT_EQ(reports[1], "cannot write playbackstate-last.dat: File too large");

  liftFileSizeLimit();
  EXPECT_EQ(player.handleCommandURL("vesk://next"), "");
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[2], "the files are written again");
  const auto state = readFile(runtime() + "/group-containers/group/playbackstate.dat");
  ASSERT_TRUE(state);
  EXPECT_NE(state->find(player.playback().track().title), std::string::npos) << *state;

  // A new failure after that is told again.
  limitFileSize(64);
  EXPECT_FALSE(player.handleCommandURL("vesk://next").empty());
  EXPECT_EQ(reports.size(), 5u);
}

TEST_F(PlayerTest, AnOrphanWritesNothingMoreAndLeavesTheFilesAlone) {
  Player player = makePlayer();
  bool owner = true;
  int orphanings = 0;
  player.guardWrites([&] { return owner; }, [&] { ++orphanings; });
  player.start();
  const std::string statePath = runtime() + "/group-containers/group/playbackstate.dat";
  const auto first = readFile(statePath);
  ASSERT_TRUE(first);

  // Another player's record, as the one that took the container writes it.
  owner = false;
  std::ofstream(statePath, std::ios::trunc) << R"({"title":"theirs"})";
  EXPECT_FALSE(player.handleCommandURL("vesk://next").empty());
  EXPECT_FALSE(player.handleCommandURL("vesk://togglePlay").empty());
  EXPECT_TRUE(player.orphaned());
  EXPECT_EQ(orphanings, 1);
  player.stop();
  EXPECT_EQ(readFile(statePath), R"({"title":"theirs"})");
}

}  // namespace
