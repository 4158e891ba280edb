#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <future>
#include <optional>

#include "host/SingleInstance.h"

namespace {

using host::SingleInstance;

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(path().c_str(), 0700), 0);
  }
  std::string path() const { return dir.path().toStdString(); }

  // A later widget's claim, made on a thread of its own while this one runs
  // the first's event loop; none when it did not end in time.
  std::optional<SingleInstance::Outcome> secondClaim() const {
    auto second = std::async(std::launch::async, [&] { return SingleInstance::claim(path()); });
    QDeadlineTimer deadline(5000);
    while (second.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
           !deadline.hasExpired()) {
      QCoreApplication::processEvents();
    }
    if (second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    return second.get()->outcome();
  }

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

  EXPECT_EQ(secondClaim(), SingleInstance::Outcome::HandedOver);
  EXPECT_EQ(raised, 1);

  // Gone, it leaves the place to the next one.
  const std::string socket = first->socketPath();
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
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);  // bound, never listening: what a crash leaves
  EXPECT_EQ(SingleInstance::claim(path())->outcome(), SingleInstance::Outcome::First);
}

TEST_F(SingleInstanceTest, AnythingButAFolderAtTheSocketsNameIsReplacedAFolderIsToldOf) {
  const QString socket = dir.filePath("vesk-today.socket");
  const QString victim = dir.filePath("victim");
  const auto plant = [](const QString& path, const QByteArray& bytes) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
  };
  ASSERT_TRUE(plant(victim, "kept"));
  const std::function<bool()> plants[] = {
      [&] { return plant(socket, "a regular file"); },
      [&] { return ::mkfifo(socket.toLocal8Bit().constData(), 0600) == 0; },
      [&] { return QFile::link(victim, socket); },
  };
  for (const auto& planted : plants) {
    ASSERT_TRUE(planted());
    auto first = SingleInstance::claim(path());
    ASSERT_EQ(first->outcome(), SingleInstance::Outcome::First) << first->problem();
    struct stat info {};
    ASSERT_EQ(::lstat(first->socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The guard holds: a second one is no first.
    first->onHandOver([] {});
    EXPECT_EQ(secondClaim(), SingleInstance::Outcome::HandedOver);
  }
  QFile in(victim);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), "kept");

  ASSERT_TRUE(QDir().mkdir(socket));
  const auto unguarded = SingleInstance::claim(path());
  EXPECT_EQ(unguarded->outcome(), SingleInstance::Outcome::Unguarded);
  EXPECT_NE(unguarded->problem().find("vesk-today.socket (it is a folder)"), std::string::npos)
      << unguarded->problem();
}

TEST_F(SingleInstanceTest, WithoutAPrivateRuntimeDirectoryNothingIsShared) {
  EXPECT_EQ(SingleInstance::claim("")->outcome(), SingleInstance::Outcome::Unguarded);
  EXPECT_EQ(SingleInstance::claim("relative")->outcome(), SingleInstance::Outcome::Unguarded);
  ASSERT_EQ(::chmod(path().c_str(), 0755), 0);
  EXPECT_EQ(SingleInstance::claim(path())->outcome(), SingleInstance::Outcome::Unguarded);
  EXPECT_FALSE(QFile::exists(dir.filePath("vesk-today.socket")));
}

}  // namespace
