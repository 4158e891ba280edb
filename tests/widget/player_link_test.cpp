#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "widget/CommandText.h"
#include "widget/PlayerLink.h"

namespace fs = std::filesystem;

namespace {

// A real runtime directory with the player's container in it.
class PlayerLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk-link-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    runtime = pattern;
    container = makeContainer(runtime);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) savedRuntime = old;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    if (savedRuntime) {
      setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    fs::remove_all(runtime);
  }
  // The container in a runtime directory, private to the user as a player makes it.
  static fs::path makeContainer(const fs::path& runtimeDirectory) {
    const fs::path made = runtimeDirectory / "group-containers" / appGroupIdentifier();
    fs::create_directories(made);
    fs::permissions(runtimeDirectory, fs::perms::owner_all);
    fs::permissions(made, fs::perms::owner_all);
    return made;
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(container / name, std::ios::binary) << bytes;
  }
  fs::path runtime;
  fs::path container;
  std::optional<std::string> savedRuntime;
};

TEST_F(PlayerLinkTest, EachReadNamesItsFileInTheContainersRoot) {
  write("playbackstate.dat", "current");
  write("playbackstate-last.dat", "last");
  EXPECT_EQ(playbackStateData(false)->view(), "current");
  EXPECT_EQ(playbackStateData(true)->view(), "last");
  EXPECT_EQ(playbackImageURL()->path(), (container / "playbackimage.dat").string());
  EXPECT_EQ(sharedContainerURL()->path(), container.string());
}

TEST_F(PlayerLinkTest, ContainerIsAskedForAfreshOnEveryCall) {
  write("playbackstate.dat", "one");
  EXPECT_EQ(playbackStateData(false)->view(), "one");
  const fs::path other = runtime / "other";
  std::ofstream(makeContainer(other) / "playbackstate.dat") << "two";
  setenv("XDG_RUNTIME_DIR", other.c_str(), 1);
  EXPECT_EQ(playbackStateData(false)->view(), "two");
}

TEST_F(PlayerLinkTest, WithoutAContainerEveryReadIsNoneAndNothingIsCreated) {
  const fs::path empty = runtime / "empty-runtime";
  fs::create_directory(empty);
  setenv("XDG_RUNTIME_DIR", empty.c_str(), 1);
  EXPECT_FALSE(playbackStateData(false));
  EXPECT_FALSE(playbackStateData(true));
  EXPECT_FALSE(playbackImageData());
  EXPECT_TRUE(fs::is_empty(empty));

  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_FALSE(sharedContainerURL());
  EXPECT_FALSE(playbackStateData(false));
  EXPECT_FALSE(playbackImageURL());
}

TEST_F(PlayerLinkTest, WhatThePlayerLeavesInPlaceOfAStateFileIsNone) {
  // Each reads as empty data if taken for a file: a pipe opened without
  // blocking, and the null device behind a link. (A folder cannot be told
  // apart this way: reading one always fails.)
  ASSERT_EQ(mkfifo((container / "playbackstate.dat").c_str(), 0600), 0);
  EXPECT_FALSE(playbackStateData(false));
  fs::create_symlink("/dev/null", container / "playbackstate-last.dat");
  EXPECT_FALSE(playbackStateData(true));
  // A link to a state file that would be read is not followed either.
  write("elsewhere.dat", "{}");
  fs::create_symlink(container / "elsewhere.dat", container / "playbackimage.dat");
  EXPECT_FALSE(playbackImageData());
}

TEST_F(PlayerLinkTest, StateFilesLargerThanOneMebibyteAreNone) {
  write("playbackstate.dat", std::string(kMaxStateFileLength, ' '));
  EXPECT_EQ(playbackStateData(false)->length(), kMaxStateFileLength);
  write("playbackstate.dat", std::string(kMaxStateFileLength + 1, ' '));
  EXPECT_FALSE(playbackStateData(false));
}

TEST(DecodePlaybackState, StrictJSONObjectsOnly) {
  using foundation::Data;
  EXPECT_FALSE(decodePlaybackState(std::nullopt));
  for (const char* bad : {"", "{\"title\": \"Intr", "\"title\"", "42", "true", "null", "[1, 2]"}) {
    EXPECT_FALSE(decodePlaybackState(Data(bad))) << bad;
  }
  const auto empty = decodePlaybackState(Data("{}"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->count(), 0u);

  const auto values = decodePlaybackState(
      Data(R"({"title": "<b>Intro</b>", "ratio": 1, "playing": false, "volume": 7})"));
  ASSERT_TRUE(values);
  EXPECT_EQ(values->stringForKey("title"), "<b>Intro</b>");
  EXPECT_EQ(values->floatForKey("ratio"), 1.0f);
  EXPECT_TRUE(values->containsKey("playing"));
  EXPECT_FALSE(values->boolForKey("playing"));
  EXPECT_TRUE(values->containsKey("volume"));  // carried along, unused
}

TEST(CommandText, URLTextsAreTheCommandUnchanged) {
  struct Case {
    std::string command;
    const char* url;
  } cases[] = {
      {std::string(kCommandPrevious), "vesk://previous"},
      {std::string(kCommandTogglePlay), "vesk://togglePlay"},
      {std::string(kCommandNext), "vesk://next"},
      {seekCommandText(0.5f), "vesk://seek?0.500000"},
      {seekCommandText(0.0f), "vesk://seek?0.000000"},
      {seekCommandText(1.0f), "vesk://seek?1.000000"},
      {seekCommandText(0.1f), "vesk://seek?0.100000"},
      {seekCommandText(0.1234567f), "vesk://seek?0.123457"},
      {seekCommandText(0.99999994f), "vesk://seek?1.000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(commandURLText(c.command), c.url);
}

}  // namespace
