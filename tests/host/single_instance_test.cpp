/*
 * Claims the same runtime directory from several places and checks the outcome of each claim. The
 * first one owns a socket file there and hears of later ones on its event loop; a later one
 * reports that it handed over. Destroying the owner frees the place. A directory that isn't
 * private gives an unguarded run instead.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <future>

#include "host/SingleInstance.h"

namespace {

using host::SingleInstance;

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Mode 0700 is what makes the directory acceptable; the last test loosens it to 0755 and is
    // turned down.
    ASSERT_EQ(::chmod(path().c_str(), 0700), 0);
  }
  std::string path() const { return dir.path().toStdString(); }
  QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, TheSecondHandsOverToTheFirstWhichIsToldOnItsEventLoop) {
  auto first = SingleInstance::claim(path());
  ASSERT_EQ(first->outcome(), SingleInstance::Outcome::First);
  struct stat info {};
  ASSERT_EQ(::lstat(first->socketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  int raised = 0;
  first->onHandOver([&] { ++raised; });

  // The second claim runs on its own thread, so this one stays free to process the events through
  // which the first is told.
  auto second = std::async(std::launch::async, [&] { return SingleInstance::claim(path()); });
  QDeadlineTimer deadline(5000);
  while (second.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
         !deadline.hasExpired()) {
    QCoreApplication::processEvents();
  }
  // get() would block on a claim that is still running, so readiness is asserted first.
  ASSERT_EQ(second.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_EQ(second.get()->outcome(), SingleInstance::Outcome::HandedOver);
  EXPECT_EQ(raised, 1);

  // Gone, it leaves the place to the next one.
  const std::string socket = first->socketPath();
  // The path was copied beforehand, because the object that reports it is gone after this.
  first.reset();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(socket)));
  EXPECT_EQ(SingleInstance::claim(path())->outcome(), SingleInstance::Outcome::First);
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadWidgetIsTakenOver) {
  const std::string socket = path() + "/vesk-today.socket";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  // bind creates the socket file, and closing the descriptor doesn't remove it. A connection to it
  // is refused, as nobody listens.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // bound, never listening: what a crash leaves
  EXPECT_EQ(SingleInstance::claim(path())->outcome(), SingleInstance::Outcome::First);
}

TEST_F(SingleInstanceTest, WithoutAPrivateRuntimeDirectoryNothingIsShared) {
  EXPECT_EQ(SingleInstance::claim("")->outcome(), SingleInstance::Outcome::Unguarded);
  EXPECT_EQ(SingleInstance::claim("relative")->outcome(), SingleInstance::Outcome::Unguarded);
  ASSERT_EQ(::chmod(path().c_str(), 0755), 0);
  EXPECT_EQ(SingleInstance::claim(path())->outcome(), SingleInstance::Outcome::Unguarded);
  // Being unguarded also means that no socket is left in the directory.
  EXPECT_FALSE(QFile::exists(dir.filePath("vesk-today.socket")));
}

}  // namespace
