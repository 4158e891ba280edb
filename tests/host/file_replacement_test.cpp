// The view tree goes wherever the user names, often a shared temporary folder:
// what another user plants there must never be written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "host/FileReplacement.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a new folder of its own. mkdtemp makes it with mode 0700, so it starts out
// closed to other users, and a test that needs a shared folder loosens the mode itself.
class FileReplacementTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vesk-user-file-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in pattern's own buffer, so folder_ may be
    // taken from pattern only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // Puts the mode back to 0700 whatever the test left it at, because remove_all has to list,
    // enter and write the folder.
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }
  // A file that cannot be opened reads as an empty string, so a missing file fails the comparisons
  // with non-empty text.
  static std::string contents(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Overwrites whatever is there. The stream is a temporary that closes at the end of the
  // statement, so the bytes are in the file before the caller goes on.
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path) << bytes;
  }

  fs::path folder_;
};

TEST_F(FileReplacementTest, ReplacesALinkPlantedAtTheNameAndLeavesItsTargetAlone) {
  const fs::path victim = folder_ / "bashrc";
  write(victim, "the user's own file\n");
  const fs::path named = folder_ / "tree.json";
  fs::create_symlink(victim, named);

  ASSERT_TRUE(host::replaceUserFile(named.string(), "{\"views\":{}}"));
  // Writing through the link would have put the JSON into the victim. Both halves are checked: the
  // target keeps its bytes, and the name now holds a regular file in place of the link.
  EXPECT_EQ(contents(victim), "the user's own file\n");
  EXPECT_FALSE(fs::is_symlink(named));
  EXPECT_EQ(contents(named), "{\"views\":{}}");
  // status follows links, so this mode is the new file's own only because the name was shown above
  // to be no link. It has to be 0600, readable by the user alone.
  EXPECT_EQ(fs::status(named).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FileReplacementTest, RefusesAFolderOthersMayWriteWithoutTheStickyBit) {
  const fs::path named = folder_ / "tree.json";
  fs::permissions(folder_, fs::perms::all);  // 0777
  const auto refused = host::replaceUserFile(named.string(), "{}");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("writable by others"), std::string::npos) << refused.error();
  // The refusal has to come before anything appears under the name.
  EXPECT_FALSE(fs::exists(named));

  // In a sticky folder only a file's owner, the folder's owner or root may rename or remove it, so
  // others may add names but cannot swap the file. The same 0777 is therefore accepted once the
  // bit is set.
  fs::permissions(folder_, fs::perms::all | fs::perms::sticky_bit);  // as /tmp
  EXPECT_TRUE(host::replaceUserFile(named.string(), "{}"));
  EXPECT_EQ(contents(named), "{}");
}

TEST_F(FileReplacementTest, NamesPlantedAheadCannotBlockAWrite) {
  // Whoever may add names to a sticky folder could once guess the temporary
  // ones: this process's id and a count.
  fs::permissions(folder_, fs::perms::all | fs::perms::sticky_bit);
  // For process 1234 the first planted name is ".tree.json.1234.0.tmp" and the last
  // ".tree.json.1234.999.tmp".
  for (int n = 0; n < 1000; ++n) {
    write(folder_ / (".tree.json." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp"),
          "planted");
  }
  for (const char* tree : {"first", "second", "third"}) {
    const auto written = host::replaceUserFile((folder_ / "tree.json").string(), tree);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(contents(folder_ / "tree.json"), tree);
  }
  // The 1000 planted files and tree.json make 1001, as the three writes all end in the same name.
  // One temporary left behind would make it 1002.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 1001) << "a temporary was left";
}

TEST_F(FileReplacementTest, RefusesEveryFolderAnotherUserCouldReplaceTheFileIn) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder away";
  constexpr uid_t kOther = 65534;  // nobody
  // Owner 0 stands for the user here, since the test goes on only as root. A null blamed means
  // that both writes must succeed.
  struct Case {
    const char* why;
    fs::perms shared;  // the folder above the user's own
    uid_t sharedOwner;
    fs::perms mine;  // the folder the file goes in
    uid_t mineOwner;
    // The space that ends each text tells the two folders apart: "shared " does not match a
    // message that names "shared/autostart ".
    const char* blamed;  // the folder the refusal names, if refused
  } const cases[] = {
      {"all the user's own", fs::perms::owner_all, 0, fs::perms::owner_all, 0, nullptr},
      {"in a sticky folder such as /tmp", fs::perms::all | fs::perms::sticky_bit, 0,
       fs::perms::owner_all, 0, nullptr},
      {"a folder another made open to all", fs::perms::all | fs::perms::sticky_bit, 0,
       fs::perms::all, kOther, "shared/autostart "},
      {"sticky, but another's, who may rename in it", fs::perms::owner_all, 0,
       fs::perms::all | fs::perms::sticky_bit, kOther, "shared/autostart "},
      {"the user's own, in a folder another owns", fs::perms::owner_all, kOther,
       fs::perms::owner_all, 0, "shared "},
      {"the user's own, in a folder all may write to", fs::perms::all, 0, fs::perms::owner_all, 0,
       "shared "},
  };
  for (const Case& c : cases) {
    const fs::path shared = folder_ / "shared";
    const fs::path mine = shared / "autostart";
    fs::create_directories(mine);
    // Modes are set after the folders exist, as create_directories leaves them subject to the
    // umask.
    fs::permissions(mine, c.mine);
    fs::permissions(shared, c.shared);
    ASSERT_EQ(::chown(mine.c_str(), c.mineOwner, 0), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.sharedOwner, 0), 0);
    // Both functions must judge the folders alike, so each row runs the two on the same pair.
    const auto own = host::replaceFile((mine / "vesk-today.desktop").string(), "[Desktop Entry]\n");
    const auto named = host::replaceUserFile((mine / "tree.json").string(), "{}");
    EXPECT_EQ(!own, c.blamed != nullptr) << c.why << ": " << own.error();
    EXPECT_EQ(!named, c.blamed != nullptr) << c.why << ": " << named.error();
    if (c.blamed) {
      EXPECT_NE(own.error().find(c.blamed), std::string::npos) << c.why << ": " << own.error();
      EXPECT_FALSE(fs::exists(mine / "vesk-today.desktop")) << c.why;
    }
    // The next row starts from new folders, with none of this row's owners or modes.
    fs::remove_all(shared);
  }
}

TEST_F(FileReplacementTest, ReplacesAnEarlierTreeAndSaysWhyItCannotWrite) {
  const fs::path named = folder_ / "tree.json";
  ASSERT_TRUE(host::replaceUserFile(named.string(), "first"));
  ASSERT_TRUE(host::replaceUserFile(named.string(), "second"));
  EXPECT_EQ(contents(named), "second");
  // replaceUserFile does not create a missing folder, whereas replaceFile in the next test makes
  // "autostart" itself.
  EXPECT_FALSE(host::replaceUserFile((folder_ / "missing" / "tree.json").string(), "x"));
  EXPECT_FALSE(host::replaceUserFile((folder_ / "").string(), "x"));
}

TEST_F(FileReplacementTest, TheWidgetsOwnFilesGetTheirModeExactlyAndSayWhyTheyCannotBeWritten) {
  const fs::path entry = folder_ / "autostart" / "vesk-today.desktop";
  // Under this umask a mode passed only to open would come out as 0600 instead of 0644. The umask
  // belongs to the whole process, so it is put back before the first assertion can leave the test.
  const mode_t before = ::umask(077);
  const auto written = host::replaceFile(entry.string(), "[Desktop Entry]\n", 0644);
  ::umask(before);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  EXPECT_EQ(contents(entry), "[Desktop Entry]\n");

  // A file stands where the folder should be: nothing is written, nothing left.
  write(folder_ / "blocked", "a file");
  const auto refused = host::replaceFile((folder_ / "blocked" / "place.json").string(), "{}");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("blocked"), std::string::npos) << refused.error();
  // Only the entry written above is there, so neither call left a temporary beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "autostart"), {}), 1);
}

}  // namespace
