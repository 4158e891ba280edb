#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <QElapsedTimer>

#include "platform/appkit/images/Image.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/ManualRunLoop.h"
#include "tests/platform/appkit/images/hostile_images.h"
#include "tests/support/TemporaryRuntimeDirectory.h"
#include "tests/widget/stalled_mount.h"
#include "widget/CommandText.h"
#include "widget/PlayerLink.h"

using widget_test::StalledMount;

namespace fs = std::filesystem;

namespace widget {
namespace {

// A real runtime directory with the player's container in it.
class PlayerLinkTest : public testing::Test {
 protected:
  // The container in a runtime directory, private to the user as a player makes it.
  static fs::path makeContainer(const fs::path& runtimeDirectory) {
    return test_support::TemporaryRuntimeDirectory::makeContainer(runtimeDirectory,
                                                                  appGroupIdentifier());
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(container / name, std::ios::binary) << bytes;
  }
  test_support::TemporaryRuntimeDirectory runtimeDirectory;
  const fs::path runtime = runtimeDirectory.path();
  const fs::path container = makeContainer(runtime);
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

// The container is held open between reads; a container that moved, was
// replaced, became a link or was opened to others, or whose runtime
// directory was opened to others, is noticed at the next read, which then
// reads the container the path names now, if any.
TEST_F(PlayerLinkTest, AHeldContainerThatMovedOrWasReplacedIsLocatedAfresh) {
  write("playbackstate.dat", "one");
  ASSERT_EQ(playbackStateData(false)->view(), "one");
  const auto held = sharedContainer();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->url().path(), container.string());
  EXPECT_EQ(sharedContainer(), held) << "kept while in place";

  fs::rename(container, runtime / "moved");
  fs::create_directory(container);
  fs::permissions(container, fs::perms::owner_all);
  write("playbackstate.dat", "two");
  EXPECT_EQ(playbackStateData(false)->view(), "two");
  EXPECT_NE(sharedContainer(), held);

  // Each spoils the container that is held now: the next read is none.
  const std::pair<const char*, std::function<void()>> spoils[] = {
      {"readable by others",
       [&] {
         fs::permissions(container, fs::perms::others_read, std::filesystem::perm_options::add);
       }},
      {"a link to a private folder with a state file",
       [&] {
         fs::remove_all(container);
         fs::create_directory_symlink(runtime / "moved", container);
       }},
      {"a plain file",
       [&] {
         fs::remove_all(container);
         std::ofstream(container) << "x";
       }},
      {"gone", [&] { fs::remove_all(container); }},
      // The container in it is untouched, but others may now replace it.
      {"in a runtime directory opened to others",
       [&] {
         fs::permissions(runtime,
                         fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec,
                         std::filesystem::perm_options::add);
       }},
  };
  for (const auto& [what, spoil] : spoils) {
    fs::permissions(runtime, fs::perms::owner_all);
    fs::remove_all(container);
    makeContainer(runtime);
    write("playbackstate.dat", "fine");
    ASSERT_EQ(playbackStateData(false)->view(), "fine") << what;
    spoil();
    EXPECT_FALSE(playbackStateData(false)) << what;
    EXPECT_FALSE(playbackImageModificationDate(sharedContainer().get())) << what;
  }
}

// The held container's reads keep every rule of the whole-path reads: links,
// pipes and other kinds of file are none, for the time as for the bytes.
TEST_F(PlayerLinkTest, TheHeldContainersReadsRefuseWhatThePathReadsRefuse) {
  write("elsewhere.dat", "{}");
  fs::create_symlink(container / "elsewhere.dat", container / "playbackimage.dat");
  ASSERT_EQ(mkfifo((container / "playbackstate.dat").c_str(), 0600), 0);
  fs::create_directory(container / "playbackstate-last.dat");
  const auto held = sharedContainer();
  ASSERT_TRUE(held);
  EXPECT_FALSE(playbackImageModificationDate(held.get())) << "a link";
  EXPECT_FALSE(playbackStateData(held.get(), false)) << "a pipe";
  EXPECT_FALSE(playbackStateData(held.get(), true)) << "a folder";
  EXPECT_FALSE(held->contentsOfFile("../" + container.filename().string() + "/elsewhere.dat", 64))
      << "a path, not a name";
  EXPECT_TRUE(held->contentsOfFile("elsewhere.dat", 64));
  fs::remove(container / "playbackimage.dat");
  write("playbackimage.dat", "x");
  EXPECT_TRUE(playbackImageModificationDate(held.get()));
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

// What a hostile writer tried against the widget's reads: every kind of file
// in the table gives no data or no image, within a bound of time and memory.
// The bounds only catch what used to happen (minutes of decoding, hundreds of
// megabytes); the speed itself is measured in bench/artwork.
namespace {

using appkit::Image;

// Far above what any case takes now, far below what they took before.
constexpr double kMainThreadBound = 1.0;  // seconds in the read and initWithData
constexpr double kWholeBound = 5.0;       // seconds until the image has settled
constexpr long kMemoryBoundKiB = 32 * 1024;

// The most memory resident since the last reset, in KiB.
long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return -1;
}
// Lets the peak start again from what is resident now.
void resetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

enum class Outcome {
  NoData,       // nothing read: no state, no artwork bytes
  NoImage,      // the bytes are read, and initWithData gives none
  FailedImage,  // an image whose decoding fails: it draws nothing
  Decoded,      // a real cover: no pixels on return, decoded later, scaled
};

struct HostileFile {
  const char* what;
  // Spoils the runtime directory or container, or writes the artwork file.
  std::function<void(const fs::path& runtime, const fs::path& container)> setUp;
  Outcome outcome;
  bool needsRoot = false;
};

void PrintTo(const HostileFile& file, std::ostream* out) {
  *out << file.what;
}

QByteArray jpegCover() {
  QImage cover = hostile::noise(3000);
  return hostile::encoded(cover, "JPEG");
}

const auto artwork = [](QByteArray (*bytes)()) {
  return [bytes](const fs::path&, const fs::path& container) {
    const QByteArray made = bytes();
    std::ofstream(container / "playbackimage.dat", std::ios::binary)
        .write(made.data(), made.size());
  };
};

void writeGoodFiles(const fs::path& container) {
  std::ofstream(container / "playbackstate.dat") << R"({"title": "Intro"})";
  const QByteArray png = hostile::encoded(hostile::solid(8, 8, Qt::red), "PNG");
  std::ofstream(container / "playbackimage.dat", std::ios::binary).write(png.data(), png.size());
}

std::vector<HostileFile> hostileFiles() {
  return {
      {"MNG with nested endless loops", artwork([] { return hostile::mngWithNestedLoops(); }),
       Outcome::NoImage},
      {"progressive JPEG of 5600 x 5600 with 1000 empty scans",
       artwork([] { return hostile::jpegWithEmptyScans(1000, 5600); }), Outcome::FailedImage},
      {"ICO saying 16 x 16 holding a PNG of 8000 x 8000",
       artwork([] { return hostile::icoHolding(hostile::pngClaiming(8000, 8000)); }),
       Outcome::NoImage},
      {"ICNS holding a PNG of 8000 x 8000",
       artwork([] { return hostile::icnsHolding(hostile::pngClaiming(8000, 8000)); }),
       Outcome::NoImage},
      {"runtime directory open to all",
       [](const fs::path& runtime, const fs::path& container) {
         writeGoodFiles(container);
         fs::permissions(runtime, fs::perms::all);
       },
       Outcome::NoData},
      {"container of another user",
       [](const fs::path&, const fs::path& container) {
         writeGoodFiles(container);
         ASSERT_EQ(chown(container.c_str(), 65534, 65534), 0);
       },
       Outcome::NoData, true},
      {"files of another user",
       [](const fs::path&, const fs::path& container) {
         writeGoodFiles(container);
         for (const char* name : {"playbackstate.dat", "playbackimage.dat"}) {
           ASSERT_EQ(chown((container / name).c_str(), 65534, 65534), 0);
         }
       },
       Outcome::NoData, true},
      {"files that are links to good files elsewhere",
       [](const fs::path& runtime, const fs::path& container) {
         writeGoodFiles(runtime);
         for (const char* name : {"playbackstate.dat", "playbackimage.dat"}) {
           fs::create_symlink(runtime / name, container / name);
         }
       },
       Outcome::NoData},
      {"files that are links to the null device",
       [](const fs::path&, const fs::path& container) {
         for (const char* name : {"playbackstate.dat", "playbackimage.dat"}) {
           fs::create_symlink("/dev/null", container / name);
         }
       },
       Outcome::NoData},
      {"JPEG cover of 3000 x 3000", artwork(jpegCover), Outcome::Decoded},
  };
}

class HostileFileTest : public PlayerLinkTest, public testing::WithParamInterface<HostileFile> {
 protected:
  void SetUp() override {
    PlayerLinkTest::SetUp();
    clock = std::make_shared<foundation::ManualClock>();
    loop = std::make_shared<foundation::ManualRunLoop>(clock);
    foundation::Clock::setCurrent(clock);
    foundation::RunLoop::setMain(loop);
  }
  void TearDown() override {
    foundation::RunLoop::setMain(nullptr);
    foundation::Clock::setCurrent(nullptr);
    PlayerLinkTest::TearDown();
  }
  std::shared_ptr<foundation::ManualClock> clock;
  std::shared_ptr<foundation::ManualRunLoop> loop;
};

TEST_P(HostileFileTest, GivesNoneOrNoImageInBoundedTimeAndMemory) {
  const HostileFile& file = GetParam();
  if (file.needsRoot && geteuid() != 0) GTEST_SKIP() << "only root can give files away";
  file.setUp(runtime, container);
  // Whatever the setup left behind (the cover's pixels) is not the read's.
  malloc_trim(0);
  resetPeakMemory();
  const long before = statusKiB("VmRSS:");
  QElapsedTimer elapsed;
  elapsed.start();

  // What the widget's poll does on the main thread: read the files, make the image.
  const auto state = playbackStateData(false);
  const auto bytes = playbackImageData();
  const auto image = bytes ? Image::initWithData(*bytes) : nullptr;
  const double mainThread = elapsed.nsecsElapsed() / 1e9;
  const bool pixelsOnReturn = image && !image->representations().empty();

  while (image && image->loadStatus() == Image::LoadStatus::Loading &&
         elapsed.nsecsElapsed() / 1e9 < kWholeBound) {
    loop->waitForPerformedBlock(0.05);
    loop->runPerformedBlocks();
  }
  const double whole = elapsed.nsecsElapsed() / 1e9;
  const long grown = statusKiB("VmHWM:") - before;

  EXPECT_LT(mainThread, kMainThreadBound);
  EXPECT_LT(whole, kWholeBound);
  EXPECT_LT(grown, kMemoryBoundKiB) << "KiB more at the peak";
  EXPECT_FALSE(pixelsOnReturn) << "decoded on the calling thread";
  switch (file.outcome) {
    case Outcome::NoData:
      EXPECT_FALSE(state);
      EXPECT_FALSE(bytes);
      break;
    case Outcome::NoImage:
      EXPECT_TRUE(bytes);
      EXPECT_EQ(image, nullptr);
      break;
    case Outcome::FailedImage:
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->loadStatus(), Image::LoadStatus::Failed);
      EXPECT_TRUE(image->representations().empty());
      break;
    case Outcome::Decoded:
      ASSERT_NE(image, nullptr);
      ASSERT_EQ(image->loadStatus(), Image::LoadStatus::Loaded);
      EXPECT_EQ(image->representations()[0].pixels.size(),
                QSize(appkit::kMaxArtworkPixelSide, appkit::kMaxArtworkPixelSide));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, testing::ValuesIn(hostileFiles()),
                         [](const testing::TestParamInfo<HostileFile>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// The artwork a link into a mount whose server never answers a read: the
// link is not followed, so neither the read nor the time ever reaches it.
TEST_F(PlayerLinkTest, ALinkIntoAMountThatNeverAnswersIsNotFollowed) {
  const fs::path mountPoint = runtime / "mount";
  fs::create_directory(mountPoint);
  StalledMount mount(mountPoint.string());
  if (!mount.ok()) GTEST_SKIP() << "FUSE cannot be mounted here (needs root and /dev/fuse)";
  fs::create_symlink(mount.file(), container / "playbackimage.dat");

  // A read that follows the link gets stuck: the case is real.
  std::atomic<bool> returned{false};
  std::thread follower([&] {
    const foundation::FileDescriptor fd(
        ::open((container / "playbackimage.dat").c_str(), O_RDONLY));
    char byte;
    if (fd.valid()) [[maybe_unused]]
      const ssize_t n = ::read(fd.get(), &byte, 1);
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const bool stuck = !returned;

  // The widget's reads, on a thread of their own so that a failure here is
  // reported and unstuck rather than hanging the test.
  auto reads = std::async(std::launch::async, [] {
    const auto url = playbackImageURL();
    return std::make_pair(
        playbackImageData().has_value(),
        url && foundation::FileManager::defaultManager().modificationDateOfURL(*url).has_value());
  });
  const bool answered =
      reads.wait_for(std::chrono::duration<double>(kMainThreadBound)) == std::future_status::ready;
  EXPECT_TRUE(answered) << "the read followed the link into the mount";
  mount.answerStalledReads();
  const auto [data, date] = reads.get();
  EXPECT_FALSE(data);
  EXPECT_FALSE(date);

  follower.join();
  EXPECT_TRUE(stuck) << "the mount answered the read; the case shows nothing";
}

}  // namespace
}  // namespace widget
