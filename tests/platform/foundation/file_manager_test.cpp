#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/FileManager.h"
#include "tests/support/TemporaryRuntimeDirectory.h"

namespace fs = std::filesystem;
using foundation::FileDescriptor;
using foundation::FileManager;
using foundation::URL;

namespace {

// As root, files and folders can be given to another user to see that they are
// refused; a normal user cannot give anything away.
constexpr uid_t kOtherUser = 65534;

// The runtime directories each test makes lie in a private one of its own,
// which puts XDG_RUNTIME_DIR back as it was when the test ends.
class FileManagerTest : public testing::Test {
 protected:
  std::optional<URL> container(const char* runtime, const std::string& group = "G.group") {
    if (runtime) {
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    return FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(group);
  }
  // A runtime directory with a container in it, both as a player makes them.
  fs::path makeRuntime(const std::string& name) {
    const fs::path runtime = dir / name;
    test_support::TemporaryRuntimeDirectory::makeContainer(runtime, "G.group");
    return runtime;
  }
  std::optional<foundation::Data> read(const std::string& name, std::size_t max = 100) {
    return FileManager::defaultManager().contentsOfURL(URL::fileURLWithPath((dir / name).string()),
                                                       max);
  }
  void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  test_support::TemporaryRuntimeDirectory scratch;
  const fs::path dir = scratch.path();
};

TEST_F(FileManagerTest, ContainerLiesInTheUsersRuntimeDirectory) {
  const fs::path runtime = makeRuntime("runtime");
  const auto url = container(runtime.c_str());
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path(), (runtime / "group-containers" / "G.group").string());

  // A player that has not made its container yet: none, and nothing is made.
  fs::remove_all(runtime / "group-containers");
  EXPECT_FALSE(container(runtime.c_str()));
  EXPECT_FALSE(fs::exists(runtime / "group-containers")) << "the lookup must create nothing";
}

TEST_F(FileManagerTest, NoContainerWithoutAUsableRuntimeDirectory) {
  write(dir / "plain-file", "x");
  const std::string relative = "relative/dir";
  const std::string missing = (dir / "missing").string();
  const std::string file = (dir / "plain-file").string();
  for (const char* runtime :
       {static_cast<const char*>(nullptr), "", relative.c_str(), missing.c_str(), file.c_str()}) {
    EXPECT_FALSE(container(runtime)) << (runtime ? runtime : "(unset)");
  }
  const fs::path runtime = makeRuntime("runtime");
  for (const char* group : {"", ".", "..", "a/b"}) {
    EXPECT_FALSE(container(runtime.c_str(), group)) << "group " << group;
  }
}

// Each setup spoils one thing in a runtime directory that is otherwise fine;
// the container is then none. Every row has its own check to get past.
TEST_F(FileManagerTest, NoContainerThatAnotherUserCouldReachOrChange) {
  using Spoil = std::function<void(const fs::path& runtime, const fs::path& container)>;
  const auto mode = [](mode_t m) {
    return
        [m](const fs::path& runtime, const fs::path&) { ASSERT_EQ(chmod(runtime.c_str(), m), 0); };
  };
  const auto containerMode = [](mode_t m) {
    return [m](const fs::path&, const fs::path& c) { ASSERT_EQ(chmod(c.c_str(), m), 0); };
  };
  const std::pair<const char*, Spoil> cases[] = {
      {"runtime directory open to all (0777)", mode(0777)},
      {"runtime directory readable by its group (0750)", mode(0750)},
      {"runtime directory reachable by others (0701)", mode(0701)},
      {"container open to all (0777)", containerMode(0777)},
      {"container readable by others (0704)", containerMode(0704)},
      {"container a plain file",
       [](const fs::path&, const fs::path& c) {
         fs::remove(c);
         std::ofstream(c) << "x";
         ASSERT_EQ(chmod(c.c_str(), 0600), 0);
       }},
      {"container a link to a private folder",
       [this](const fs::path&, const fs::path& c) {
         fs::remove(c);
         fs::create_directory(dir / "elsewhere");
         fs::permissions(dir / "elsewhere", fs::perms::owner_all);
         fs::create_directory_symlink(dir / "elsewhere", c);
       }},
  };
  int index = 0;
  for (const auto& [what, spoil] : cases) {
    const fs::path runtime = makeRuntime("runtime" + std::to_string(index++));
    ASSERT_TRUE(container(runtime.c_str())) << what << ": the unspoilt setup must be a container";
    spoil(runtime, runtime / "group-containers" / "G.group");
    EXPECT_FALSE(container(runtime.c_str())) << what;
  }
}

TEST_F(FileManagerTest, NoContainerInFoldersOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  for (const bool runtimeOwned : {true, false}) {
    const fs::path runtime = makeRuntime(runtimeOwned ? "theirs" : "ours");
    const fs::path given = runtimeOwned ? runtime : runtime / "group-containers" / "G.group";
    ASSERT_TRUE(container(runtime.c_str()));
    ASSERT_EQ(chown(given.c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_FALSE(container(runtime.c_str())) << given;
  }
}

TEST_F(FileManagerTest, ReadsRegularFilesOfTheUsersWholeAndNothingElse) {
  write(dir / "state", "{\"a\":1}");
  write(dir / "empty", "");
  EXPECT_EQ(read("state")->view(), "{\"a\":1}");
  EXPECT_EQ(read("empty")->length(), 0u);

  // Each of these would read as (empty) data if its own check were missing:
  // a pipe opened without blocking reads as empty, and so does /dev/null; the
  // link leads to a readable file of ours.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir / "link-to-null");
  fs::create_symlink(dir / "state", dir / "link-to-state");
  for (const char* name : {"pipe", "link-to-null", "link-to-state", "missing"}) {
    EXPECT_FALSE(read(name)) << name;
  }
  // Not followed for its time either: the link's target might never answer.
  EXPECT_TRUE(FileManager::defaultManager().modificationDateOfURL(
      URL::fileURLWithPath((dir / "state").string())));
  EXPECT_FALSE(FileManager::defaultManager().modificationDateOfURL(
      URL::fileURLWithPath((dir / "link-to-state").string())));
}

TEST_F(FileManagerTest, RefusesDevicesAndFilesOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make device nodes and give files away";
  // A device node of our own in the folder, the null device: it would read as
  // empty data were it taken for a file.
  ASSERT_EQ(mknod((dir / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
  if (!FileDescriptor(::open((dir / "device").c_str(), O_RDONLY | O_NONBLOCK)).valid()) {
    GTEST_SKIP() << "device nodes cannot be opened here (nodev)";
  }
  write(dir / "theirs", "{\"a\":1}");
  ASSERT_EQ(chown((dir / "theirs").c_str(), kOtherUser, kOtherUser), 0);
  for (const char* name : {"device", "theirs"}) {
    EXPECT_FALSE(read(name)) << name;
    EXPECT_FALSE(FileManager::defaultManager().modificationDateOfURL(
        URL::fileURLWithPath((dir / name).string())))
        << name;
  }
}

TEST_F(FileManagerTest, RefusesAFileMountedFromAnotherDevice) {
  // A mount of our own, in a mount namespace of this process alone.
  if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0 ||
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "no private mount namespace here";
  }
  write(dir / "mounted", "");
  write(dir / "source", "{\"a\":1}");
  // The same file seen through a bind mount is refused when the mount comes
  // from another file system; /proc/version stands for any such file.
  ASSERT_EQ(mount("/proc/version", (dir / "mounted").c_str(), nullptr, MS_BIND, nullptr), 0);
  struct stat file {};
  struct stat folder {};
  ASSERT_EQ(stat((dir / "mounted").c_str(), &file), 0);
  ASSERT_EQ(stat(dir.c_str(), &folder), 0);
  ASSERT_NE(file.st_dev, folder.st_dev);
  EXPECT_FALSE(read("mounted", 1 << 16));
  EXPECT_FALSE(FileManager::defaultManager().modificationDateOfURL(
      URL::fileURLWithPath((dir / "mounted").string())));
  // What the mount hides is read once the mount is gone.
  umount2((dir / "mounted").c_str(), MNT_DETACH);
  EXPECT_TRUE(read("mounted"));
}

TEST_F(FileManagerTest, RefusesFilesLongerThanTheLimit) {
  const auto& files = FileManager::defaultManager();
  write(dir / "exact", std::string(64, 'x'));
  write(dir / "over", std::string(65, 'x'));
  EXPECT_EQ(files.contentsOfURL(URL::fileURLWithPath((dir / "exact").string()), 64)->length(), 64u);
  EXPECT_FALSE(files.contentsOfURL(URL::fileURLWithPath((dir / "over").string()), 64));
}

// Files whose size the kernel does not know ahead (st_size 0) are read to
// their end all the same, and still bounded.
TEST_F(FileManagerTest, ReadsFilesThatReportNoSizeUpToTheLimit) {
  const auto& files = FileManager::defaultManager();
  const URL status = URL::fileURLWithPath("/proc/self/status");
  const auto whole = files.contentsOfURL(status, 1 << 20);
  ASSERT_TRUE(whole);
  EXPECT_GT(whole->length(), 100u);
  EXPECT_EQ(whole->view().substr(0, 5), "Name:");
  EXPECT_FALSE(files.contentsOfURL(status, 16));
}

TEST_F(FileManagerTest, ModificationTimeKeepsNanoseconds) {
  const auto& files = FileManager::defaultManager();
  const fs::path path = dir / "art";
  write(path, "x");
  const timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const auto date = files.modificationDateOfURL(URL::fileURLWithPath(path.string()));
  ASSERT_TRUE(date);
  EXPECT_EQ(date->nanosecondsSince1970(), 1'700'000'000'123'456'789);

  const timespec later[2] = {{1'700'000'000, 123'456'790}, {1'700'000'000, 123'456'790}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  EXPECT_EQ(files.modificationDateOfURL(URL::fileURLWithPath(path.string()))->compare(*date),
            foundation::ComparisonResult::Descending);
  EXPECT_FALSE(files.modificationDateOfURL(URL::fileURLWithPath((dir / "missing").string())));
}

TEST(URLTest, AppendsOnePathComponentAndParsesCommandURLs) {
  const URL folder = URL::fileURLWithPath("/run/user/1000/group-containers/G");
  EXPECT_EQ(folder.URLByAppendingPathComponent("playbackstate.dat").path(),
            "/run/user/1000/group-containers/G/playbackstate.dat");
  const auto command = URL::URLWithString("vesk://seek?0.500000");
  ASSERT_TRUE(command);
  EXPECT_EQ(command->absoluteString(), "vesk://seek?0.500000");
  EXPECT_EQ(command->scheme(), "vesk");
  EXPECT_FALSE(URL::URLWithString("no scheme here"));
  EXPECT_FALSE(URL::URLWithString(""));
}

}  // namespace
