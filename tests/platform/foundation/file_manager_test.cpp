#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/FileManager.h"

namespace fs = std::filesystem;
using foundation::FileManager;
using foundation::URL;

namespace {

class FileManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vesk-fm-XXXXXX";
    dir = mkdtemp(pattern);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    savedRuntime = old ? std::optional<std::string>(old) : std::nullopt;
  }
  void TearDown() override {
    if (savedRuntime) {
      setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    fs::remove_all(dir);
  }
  std::optional<URL> container(const char* runtime, const std::string& group = "G.group") {
    if (runtime) {
      setenv("XDG_RUNTIME_DIR", runtime, 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    return FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(group);
  }
  void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  fs::path dir;
  std::optional<std::string> savedRuntime;
};

TEST_F(FileManagerTest, ContainerLiesInTheUsersRuntimeDirectory) {
  const auto url = container(dir.c_str());
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path(), (dir / "group-containers" / "G.group").string());
  EXPECT_FALSE(fs::exists(dir / "group-containers")) << "the lookup must create nothing";
}

TEST_F(FileManagerTest, NoContainerWithoutAUsableRuntimeDirectory) {
  write(dir / "plain-file", "x");
  fs::path foreign = dir / "foreign";
  fs::create_directory(foreign);
  // A directory that belongs to someone else: as root, give one away; as a
  // normal user, the root directory is not ours.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  } else {
    foreign = "/";
  }
  const std::string relative = "relative/dir";
  const std::string missing = (dir / "missing").string();
  const std::string file = (dir / "plain-file").string();
  for (const char* runtime : {static_cast<const char*>(nullptr), "", relative.c_str(),
                              missing.c_str(), file.c_str(), foreign.c_str()}) {
    EXPECT_FALSE(container(runtime)) << (runtime ? runtime : "(unset)");
  }
  for (const char* group : {"", ".", "..", "a/b"}) {
    EXPECT_FALSE(container(dir.c_str(), group)) << "group " << group;
  }
}

TEST_F(FileManagerTest, ReadsRegularFilesWholeAndNothingElse) {
  const auto& files = FileManager::defaultManager();
  write(dir / "state", "{\"a\":1}");
  write(dir / "empty", "");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "device");

  EXPECT_EQ(files.contentsOfURL(URL::fileURLWithPath((dir / "state").string()), 100)->view(),
            "{\"a\":1}");
  EXPECT_EQ(files.contentsOfURL(URL::fileURLWithPath((dir / "empty").string()), 100)->length(), 0u);
  // A pipe would block an open for reading forever; a device never ends.
  for (const char* name : {"folder", "pipe", "device", "missing"}) {
    EXPECT_FALSE(files.contentsOfURL(URL::fileURLWithPath((dir / name).string()), 100)) << name;
  }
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
