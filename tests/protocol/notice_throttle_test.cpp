#include "protocol/NoticeThrottle.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "RuntimeDirectoryFixture.h"

namespace protocol {
namespace {

using std::chrono::milliseconds;

class NoticeThrottleTest : public RuntimeDirectoryFixture {
 protected:
  // A throttle of its own each time, as each handler process has.
  bool admit(const char* reason, long long at) const {
    return NoticeThrottle(runtime(), "notices").admit(reason, milliseconds(at));
  }
  std::string file() const { return runtime() + "/notices"; }
};

TEST_F(NoticeThrottleTest, OnePerReasonInTenSecondsAcrossProcesses) {
  struct Step {
    const char* reason;
    long long at;
    bool admitted;
  } const steps[] = {
      {"no player", 1000, true},   {"no player", 1001, false},  {"no answer", 3000, true},
      {"no player", 10999, false}, {"no player", 11000, true},  {"no answer", 12999, false},
      {"no answer", 13000, true},  {"no player", 20999, false},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(admit(step.reason, step.at), step.admitted) << step.reason << " at " << step.at;
  }
  struct stat info {};
  ASSERT_EQ(::lstat(file().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(readFile(file())->find("no player"), std::string::npos) << "no words are kept";
}

TEST_F(NoticeThrottleTest, WhatItCannotTrustIsNoMemory) {
  ASSERT_TRUE(admit("no player", 5000));
  // A time ahead of now is from before a reboot.
  EXPECT_TRUE(admit("no player", 1000));
  // Torn or planted lines are skipped, and the file is written anew.
  std::ofstream(file()) << "garbage\n0123 oops\n";
  EXPECT_TRUE(admit("no player", 2000));
  EXPECT_FALSE(admit("no player", 2001));
  // A FIFO would block a reader for good: it is not read, and replaced.
  std::filesystem::remove(file());
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  EXPECT_TRUE(admit("no player", 3000));
  EXPECT_FALSE(admit("no player", 3001));
  // Outside a private runtime directory nothing is kept, and each goes.
  ASSERT_EQ(::chmod(runtime().c_str(), 0755), 0);
  EXPECT_TRUE(admit("no player", 3002));
  EXPECT_TRUE(admit("no player", 3003));
}

}  // namespace
}  // namespace protocol
