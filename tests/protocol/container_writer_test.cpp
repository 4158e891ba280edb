/*
 * Runs ContainerWriter against real files under the fixture's runtime directory and judges it by
 * what the disk holds afterwards: modes, owners, inode numbers, modification times and contents.
 * Most tests get their writer from writer(), call its publishing, artwork or clean-up methods and
 * read the files back. Where a test needs a hostile or stale starting point, it builds the
 * directories, links or files by hand before the writer touches them. A state publish depends on
 * the publishes before it, so the order of calls within a test matters.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "RuntimeDirectoryFixture.h"
#include "protocol/ContainerWriter.h"

namespace protocol {
namespace {

constexpr char kGroup[] = "TEAM012345.com.example.player";

// Strict order: seconds decide, nanoseconds only break a tie, and equal times are not later. So 6
// s 0 ns is later than 5 s 900 ns, though its nanoseconds are fewer.
bool later(const timespec& a, const timespec& b) {
  return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
}

// Lists bare names, including those that start with a dot, which is how a forgotten temporary file
// shows up. A missing directory makes the iterator throw, so an empty set means that the directory
// exists and is empty.
std::set<std::string> entries(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class ContainerWriterTest : public RuntimeDirectoryFixture {
 protected:
  // Spelled out here instead of asked of the writer, so that a test can prepare the container
  // before a writer exists. The first test holds containerPath() to the same path.
  std::string container() const { return runtime() + "/group-containers/" + kGroup; }
  std::string file(const char* name) const { return container() + "/" + name; }

  // EXPECT is used because gtest's ASSERT macros return without a value, which a function with a
  // result cannot do. The stored error is read only when the check fails.
  ContainerWriter writer() {
    auto made = ContainerWriter::make(kGroup);
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
  }
};

TEST_F(ContainerWriterTest, WritesPrivateRegularFilesInAPrivateContainer) {
  ContainerWriter files = writer();
  EXPECT_EQ(files.containerPath(), container());
  // Two different records are needed: the last-state file appears only once a second publish has a
  // former record to put there, and the loop below looks for all three files.
  ASSERT_TRUE(files.publishState(R"({"playing":false})"));
  ASSERT_TRUE(files.publishState(R"({"playing":true})"));
  ASSERT_TRUE(files.writeArtwork("not really an image"));

  for (const std::string& directory : {runtime() + "/group-containers", container()}) {
    const auto info = status(directory);
    ASSERT_TRUE(info) << directory;
    EXPECT_TRUE(S_ISDIR(info->st_mode)) << directory;
    // The mask 07777 keeps the set-user, set-group and sticky bits in the comparison, so a stray
    // one of these fails too.
    EXPECT_EQ(info->st_mode & 07777, 0700u) << directory;
    EXPECT_EQ(info->st_uid, ::geteuid()) << directory;
  }
  const auto containerInfo = status(container());
  for (const char* name : {kCurrentStateFileName, kLastStateFileName, kArtworkFileName}) {
    const auto info = status(file(name));
    ASSERT_TRUE(info) << name;
    EXPECT_TRUE(S_ISREG(info->st_mode)) << name;
    EXPECT_EQ(info->st_mode & 07777, 0600u) << name;
    EXPECT_EQ(info->st_uid, ::geteuid()) << name;
    EXPECT_EQ(info->st_dev, containerInfo->st_dev) << name;
  }
  // No temporary file is left beside them.
  EXPECT_EQ(entries(container()),
            (std::set<std::string>{kCurrentStateFileName, kLastStateFileName, kArtworkFileName}));
  EXPECT_EQ(readFile(file(kCurrentStateFileName)), R"({"playing":true})");
  EXPECT_EQ(readFile(file(kArtworkFileName)), "not really an image");
}

TEST_F(ContainerWriterTest, ClosesItsOwnContainerToOthers) {
  ASSERT_EQ(::mkdir((runtime() + "/group-containers").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(container().c_str(), 0777), 0);
  // The umask can take bits away from the mode given to mkdir, so chmod makes the container really
  // open to everyone.
  ASSERT_EQ(::chmod(container().c_str(), 0777), 0);
  ContainerWriter files = writer();
  ASSERT_TRUE(files.publishState("{}"));
  EXPECT_EQ(status(container())->st_mode & 07777, 0700u);
  EXPECT_EQ(status(runtime() + "/group-containers")->st_mode & 07777, 0700u);
}

TEST_F(ContainerWriterTest, RefusesARuntimeDirectoryOthersMayEnter) {
  ASSERT_EQ(::chmod(runtime().c_str(), 0755), 0);
  const auto made = ContainerWriter::make(kGroup);
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().find("open to other users"), std::string::npos) << made.error();
  // The refusal comes before anything is created: not even the parent of the container is there.
  EXPECT_FALSE(status(runtime() + "/group-containers"));
}

TEST_F(ContainerWriterTest, RefusesADirectoryOfAnotherUser) {
  ASSERT_EQ(::mkdir((runtime() + "/group-containers").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(container().c_str(), 0700), 0);
  if (::chown(container().c_str(), 65534, 65534) != 0) {
    GTEST_SKIP() << "only root can give a directory away";
  }
  // Making the writer succeeds although the container is already another user's. The refusal comes
  // from publishState, which must leave no state file behind.
  ContainerWriter files = writer();
  const auto published = files.publishState("{}");
  ASSERT_FALSE(published);
  EXPECT_NE(published.error().find("belongs to another user"), std::string::npos)
      << published.error();
  EXPECT_FALSE(status(file(kCurrentStateFileName)));
}

TEST_F(ContainerWriterTest, NeverWritesThroughALink) {
  // A link as the container: refused, and nothing lands where it points.
  const std::string elsewhere = runtime() + "/elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((runtime() + "/group-containers").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), container().c_str()), 0);
  // This one writer serves both halves of the test, so a refused publish must not spoil it for the
  // time when a real directory takes the link's place.
  ContainerWriter files = writer();
  EXPECT_FALSE(files.publishState("{}"));
  EXPECT_TRUE(entries(elsewhere).empty());

  // A link as a file: replaced by a regular file, its target untouched.
  ASSERT_EQ(::unlink(container().c_str()), 0);
  ASSERT_EQ(::mkdir(container().c_str(), 0700), 0);
  const std::string target = runtime() + "/target";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the writer runs.
  std::ofstream(target) << "keep";
  ASSERT_EQ(::symlink(target.c_str(), file(kCurrentStateFileName).c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), file(kArtworkFileName).c_str()), 0);
  ASSERT_TRUE(files.publishState("{}"));
  ASSERT_TRUE(files.writeArtwork("image"));
  EXPECT_EQ(readFile(target), "keep");
  EXPECT_TRUE(S_ISREG(status(file(kCurrentStateFileName))->st_mode));
  EXPECT_TRUE(S_ISREG(status(file(kArtworkFileName))->st_mode));
}

TEST_F(ContainerWriterTest, AReaderNeverSeesAPartOfAFile) {
  ContainerWriter files = writer();
  const std::string small = R"({"title":"a"})";
  // The size gives a reader time to catch a write in progress. If the file were rewritten in
  // place, a read could return only the beginning of this record.
  const std::string large = R"({"title":")" + std::string(256 * 1024, 'b') + R"("})";
  ASSERT_TRUE(files.publishState(small));

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      const auto bytes = readFile(file(kCurrentStateFileName));
      // Only a read that returned bytes can count as torn. An empty file counts, because it equals
      // neither record.
      if (bytes && *bytes != small && *bytes != large) ++torn;
      ++reads;
    }
  });
  // Even rounds write the large record and odd ones the small. As the file starts out small, each
  // publish changes the record and none is skipped as settled.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(files.publishState(i % 2 ? small : large));
  done = true;
  reader.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

TEST_F(ContainerWriterTest, LastStateFileEqualsTheCurrentOnceTheStateStandsStill) {
  // A last-state file of an earlier player that happens to equal the first record.
  ASSERT_EQ(::mkdir((runtime() + "/group-containers").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(container().c_str(), 0700), 0);
  std::ofstream(file(kLastStateFileName)) << "A";

  ContainerWriter files = writer();
  // With no former record of its own, the writer removes the stale "A" instead of keeping it.
  // Otherwise both files would be equal after a single publish and look settled.
  ASSERT_TRUE(files.publishState("A"));
  EXPECT_EQ(readFile(file(kCurrentStateFileName)), "A");
  EXPECT_EQ(readFile(file(kLastStateFileName)), std::nullopt) << "stale last state kept";
  EXPECT_FALSE(files.settled());

  // A changed record moves the former one along: "A" goes to the last-state file and "B" becomes
  // current.
  ASSERT_TRUE(files.publishState("B"));
  EXPECT_EQ(readFile(file(kLastStateFileName)), "A");
  EXPECT_EQ(readFile(file(kCurrentStateFileName)), "B");
  EXPECT_FALSE(files.settled());

  // Publishing "B" again lets the last-state file catch up. Only now are the two files equal, and
  // settled() reports it.
  ASSERT_TRUE(files.publishState("B"));
  EXPECT_EQ(readFile(file(kLastStateFileName)), "B");
  EXPECT_EQ(readFile(file(kCurrentStateFileName)), "B");
  EXPECT_TRUE(files.settled());

  // Settled: publishing the same again writes nothing at all.
  const ino_t current = status(file(kCurrentStateFileName))->st_ino;
  // Contents could not tell a skipped write from a repeated one. A file replaced by a new one has
  // another inode number, so unchanged numbers show that neither was replaced.
  const ino_t last = status(file(kLastStateFileName))->st_ino;
  ASSERT_TRUE(files.publishState("B"));
  EXPECT_EQ(status(file(kCurrentStateFileName))->st_ino, current);
  EXPECT_EQ(status(file(kLastStateFileName))->st_ino, last);

  ASSERT_TRUE(files.publishState("C"));
  EXPECT_EQ(readFile(file(kLastStateFileName)), "B");
  EXPECT_EQ(readFile(file(kCurrentStateFileName)), "C");
  EXPECT_FALSE(files.settled());
}

TEST_F(ContainerWriterTest, ArtworkTimeMovesForwardEveryTime) {
  ContainerWriter files = writer();
  ASSERT_TRUE(files.writeArtwork("first"));
  // Another program's artwork, dated an hour ahead, as after a clock change.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec ahead{now.tv_sec + 3600, now.tv_nsec};
  // utimensat takes the access time first and the modification time second; the test compares only
  // the second.
  const timespec times[2] = {ahead, ahead};
  ASSERT_EQ(::utimensat(AT_FDCWD, file(kArtworkFileName).c_str(), times, 0), 0);

  timespec previous = ahead;
  // All these writes happen well within the hour, so the clock alone would date them before the
  // file they replace. Each date has to be derived from the one before.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(files.writeArtwork("artwork " + std::to_string(i)));
    const timespec modified = status(file(kArtworkFileName))->st_mtim;
    EXPECT_TRUE(later(modified, previous)) << "artwork " << i << " not dated later";
    previous = modified;
  }
  EXPECT_EQ(readFile(file(kArtworkFileName)), "artwork 19");

  ASSERT_TRUE(files.removeArtwork());
  EXPECT_FALSE(status(file(kArtworkFileName)));
  // The file that carried the latest date is gone, yet the new one must still be dated after it,
  // so that date has to outlive the file.
  ASSERT_TRUE(files.writeArtwork("after removal"));
  EXPECT_TRUE(later(status(file(kArtworkFileName))->st_mtim, previous));
}

TEST_F(ContainerWriterTest, AContainerRemovedUnderTheWriterComesBack) {
  ContainerWriter files = writer();
  ASSERT_TRUE(files.publishState("A"));
  // This takes the parent directory as well, so the next publish has to create both levels again.
  std::filesystem::remove_all(runtime() + "/group-containers");
  ASSERT_TRUE(files.publishState("B"));
  EXPECT_EQ(readFile(file(kCurrentStateFileName)), "B");

  files.removeAll();
  // The container itself stays: listing it would throw if removeAll() had deleted the directory
  // too.
  EXPECT_TRUE(entries(container()).empty());
}

TEST_F(ContainerWriterTest, RemovesOnlyTheTemporaryFilesAWriterLeft) {
  ContainerWriter files = writer();
  ASSERT_TRUE(files.publishState("A"));
  // The three names that go have two numbers before ".tmp", as in ".4242.1.tmp". The planted names
  // that stay lack them, even the one that otherwise looks like a state file's.
  const std::set<std::string> kept = {kCurrentStateFileName, ".other.tmp", "notes.txt",
                                      ".playbackstate.dat.tmp"};
  for (const std::string name :
       {".playbackstate.dat.4242.1.tmp", ".playbackstate-last.dat.77.3.tmp",
        ".playbackimage.dat.9.9.tmp", ".other.tmp", "notes.txt", ".playbackstate.dat.tmp"}) {
    std::ofstream(container() + "/" + name) << "left";
  }
  files.removeLeftovers();
  EXPECT_EQ(entries(container()), kept);
}

TEST_F(ContainerWriterTest, AStateLeftPlayingIsPausedAndALinkLeftAlone) {
  {
    auto first = writer();
    ASSERT_TRUE(first.publishState(R"({"title":"Intro","playing":false})"));
    ASSERT_TRUE(first.publishState(R"({"title":"Intro","playing":true})"));
  }  // the player is killed: its last record says it plays
  // A fresh writer does this, knowing the state only from disk. The keys come back in another
  // order, so the record is written anew and not patched in place.
  ASSERT_TRUE(writer().pauseAbandonedState());
  EXPECT_EQ(readFile(file(kCurrentStateFileName)), R"({"playing":false,"title":"Intro"})");
  // A last-state file of the dead player's could equal a record by chance.
  EXPECT_FALSE(readFile(file(kLastStateFileName)));
  // A record that is already paused comes through a second call unchanged.
  ASSERT_TRUE(writer().pauseAbandonedState());
  EXPECT_EQ(readFile(file(kCurrentStateFileName)), R"({"playing":false,"title":"Intro"})");

  // What the widget would not read is not read here either.
  std::ofstream(file("elsewhere")) << R"({"playing":true})";
  std::filesystem::remove(file(kCurrentStateFileName));
  std::filesystem::create_symlink(file("elsewhere"), file(kCurrentStateFileName));
  // Finding a link is no error: the call succeeds and leaves both the link and its target as they
  // were.
  ASSERT_TRUE(writer().pauseAbandonedState());
  EXPECT_TRUE(std::filesystem::is_symlink(file(kCurrentStateFileName)));
  EXPECT_EQ(readFile(file("elsewhere")), R"({"playing":true})");
}

TEST_F(ContainerWriterTest, RefusesAGroupThatIsNoSinglePathComponent) {
  // As a path component, an empty name or "." would mean the parent directory itself, ".." the one
  // above it, and "a/b" a directory one level deeper.
  for (const std::string group : {"", ".", "..", "a/b"}) {
    EXPECT_FALSE(ContainerWriter::make(group)) << group;
  }
}

}  // namespace
}  // namespace protocol
