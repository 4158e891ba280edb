// Reads of artwork files on mounts that never answer: each costs its own
// path and file system, and past a cap of hanging reads no reader starts.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bridge/ArtFileReader.h"
#include "tests/widget/stalled_mount.h"

using widget_test::StalledMount;

namespace {

using bridge::ArtFileRead;
using bridge::kMaxStuckReaders;
using bridge::readArtFile;

using namespace std::chrono_literals;
using Outcome = ArtFileRead::Outcome;

// Reads that come back are given all the time a loaded machine may take;
// one meant to hang for good costs its deadline, kept short there.
ArtFileRead readArt(const std::string& path, std::chrono::milliseconds deadline = 20s) {
  return readArtFile(path, 1 << 20, deadline, std::nullopt, -1);
}

TEST(ArtFileReader, AHangingReadCostsItsPathAndFileSystemAndTheCapStopsTheRest) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QFile plain(root.filePath("cover.png"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly) && plain.write("picture") == 7);
  plain.close();
  const std::string cover = plain.fileName().toStdString();

  std::vector<std::unique_ptr<StalledMount>> mounts;
  for (std::size_t i = 0; i < kMaxStuckReaders; ++i) {
    const QString folder = root.filePath("mount" + QString::number(i));
    ASSERT_TRUE(QDir().mkpath(folder));
    mounts.push_back(std::make_unique<StalledMount>(folder.toStdString()));
    if (!mounts.back()->ok())
      GTEST_SKIP() << "FUSE cannot be mounted here (needs root and /dev/fuse)";
  }

  // Long enough to come to the read itself, where it hangs.
  const ArtFileRead first = readArt(mounts[0]->file(), 3s);
  EXPECT_EQ(mounts[0]->stalledReadCount(), 1U);
  EXPECT_EQ(first.outcome, Outcome::TimedOut);
  EXPECT_NE(first.note.find(mounts[0]->file()), std::string::npos) << first.note;
  // The same path, and another file on the same mount: given up at once,
  // with no reader more stuck and nothing more said.
  for (const std::string& path : {mounts[0]->file(), mounts[0]->file("other")}) {
    const ArtFileRead again = readArt(path);
    EXPECT_EQ(again.outcome, Outcome::GivenUp) << path;
    EXPECT_TRUE(again.note.empty()) << again.note;
  }
  EXPECT_EQ(mounts[0]->stalledReadCount(), 1U);
  // Files elsewhere are read while it hangs.
  EXPECT_EQ(readArt(cover).outcome, Outcome::Read);

  for (std::size_t i = 1; i < kMaxStuckReaders; ++i) {
    EXPECT_EQ(readArt(mounts[i]->file(), 200ms).outcome, Outcome::TimedOut) << i;
  }
  // As many hang as may: no reader starts, and that is said once.
  const ArtFileRead full = readArt(cover);
  EXPECT_EQ(full.outcome, Outcome::GivenUp);
  EXPECT_FALSE(full.note.empty());
  EXPECT_TRUE(readArt(cover).note.empty());

  // One mount answers at last: its reader ends, and files are read again.
  mounts[5]->answerStalledReads();
  const auto readAgain = [&] {
    ArtFileRead read;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((read = readArt(cover)).outcome != Outcome::Read &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
    return read;
  };
  const ArtFileRead read = readAgain();
  EXPECT_EQ(read.outcome, Outcome::Read);
  EXPECT_EQ(read.bytes, "picture");
  // Every mount answers: no reader is left hanging for a later test.
  mounts.clear();
  EXPECT_EQ(readAgain().outcome, Outcome::Read);
}

}  // namespace
