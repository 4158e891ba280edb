/*
 * Checks that one widget at a time owns a socket in a private folder, and that a later start hands
 * its command line to the owner and gets an answer back. SingleInstance::claim tries for the place
 * and ends as First, HandedOver or Unguarded. The first one answers on Qt's event loop, which
 * these tests run by hand, while the later claim blocks on a thread of its own until the answer
 * comes. The remaining tests put odd callers, stale sockets and foreign files in the way, or make
 * the folder unfit to use.
 */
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
#include <QTimer>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "host/SingleInstance.h"
#include "platform/foundation/FileDescriptor.h"

namespace {

using host::SingleInstance;

// The folder is set to 0700 because claim refuses a wider one, as the last test shows with 0755.
// The tests' claims are locals, so they are gone before dir removes the folder.
class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(path().c_str(), 0700), 0);
  }
  std::string path() const { return dir.path().toStdString(); }
  QTemporaryDir dir;
};

// Runs Qt's event loop until `done` holds or five seconds pass.
template <typename Condition>
bool processEventsUntil(Condition done) {
  // The limit turns a hand-over that never finishes into a failed test instead of one that hangs.
  QDeadlineTimer deadline(5000);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Asks once more after the loop, so a condition that came true in the last round still counts.
  return done();
}

// A later one's whole command line reaches the first, which answers when it
// is ready, on its event loop.
TEST_F(SingleInstanceTest, TheSecondHandsItsCommandLineOverAndGetsTheFirstsAnswer) {
  auto first = SingleInstance::claim(path());
  ASSERT_EQ(first->outcome(), SingleInstance::Outcome::First);
  struct stat info {};
  // lstat does not follow a link, so it is the name itself that has to be a socket. Mode 0600 lets
  // only its owner connect.
  ASSERT_EQ(::lstat(first->socketPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::vector<std::vector<std::string>> received;
  // The handler gets the arguments and a function to answer with. It may return first and call
  // that function later, so the connection has to stay open in between.
  first->onHandOver([&](const std::vector<std::string>& arguments, SingleInstance::Answer answer) {
    received.push_back(arguments);
    // Later, as the window manager takes its time.
    QTimer::singleShot(200, [answer] { answer("the answer\n"); });
  });

  const std::vector<std::string> arguments = {"--width", "400", "", "--describe-file",
                                              "a\nb ü.json"};
  // claim blocks until the first one answers, and the first answers only while this thread runs
  // the event loop. Called here directly, it would wait for itself.
  auto second =
      std::async(std::launch::async, [&] { return SingleInstance::claim(path(), arguments); });
  // A wait of zero seconds only asks whether the thread has finished, so the event loop keeps
  // running.
  ASSERT_TRUE(processEventsUntil(
      [&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  const auto later = second.get();
  EXPECT_EQ(later->outcome(), SingleInstance::Outcome::HandedOver);
  EXPECT_EQ(later->reply(), "the answer\n");
  EXPECT_EQ(received, std::vector<std::vector<std::string>>{arguments});

  // Gone, it leaves the place to the next one.
  const std::string socket = first->socketPath();
  // Destroying the first removes its socket, and the next claim finds the name free.
  first.reset();
  EXPECT_FALSE(QFile::exists(QString::fromStdString(socket)));
  EXPECT_EQ(SingleInstance::claim(path())->outcome(), SingleInstance::Outcome::First);
}

// Connections that say nothing, or nonsense, hold up nobody, and the silent
// one is let go once its time is up.
TEST_F(SingleInstanceTest, SilentAndMalformedCallersAreClosedAndHoldUpNobody) {
  auto first = SingleInstance::claim(path());
  ASSERT_EQ(first->outcome(), SingleInstance::Outcome::First);
  int answered = 0;
  first->onHandOver([&](const std::vector<std::string>&, SingleInstance::Answer answer) {
    ++answered;
    answer("ok\n");
  });
  // Connects without going through SingleInstance, so that a test can send what no real widget
  // would, or nothing.
  const auto connectRaw = [&] {
    foundation::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, first->socketPath().c_str());
    EXPECT_EQ(::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  };
  const foundation::FileDescriptor silent = connectRaw();
  const foundation::FileDescriptor malformed = connectRaw();
  ASSERT_EQ(::send(malformed.get(), "GET / HTTP/1.0\r\n\r\n", 18, MSG_NOSIGNAL), 18);
  // recv gives 0 only when the other side has closed the connection. While it is open with nothing
  // to read, the call returns -1 at once, thanks to MSG_DONTWAIT.
  const auto closedByTheFirst = [](const foundation::FileDescriptor& fd) {
    char byte;
    return ::recv(fd.get(), &byte, 1, MSG_DONTWAIT) == 0;
  };
  EXPECT_TRUE(processEventsUntil([&] { return closedByTheFirst(malformed); }));

  // The silent connection was made first and may still be open now, so a first one that served its
  // callers strictly in turn would get stuck on it.
  auto second = std::async(std::launch::async, [&] { return SingleInstance::claim(path()); });
  ASSERT_TRUE(processEventsUntil(
      [&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(second.get()->reply(), "ok\n");
  // Only the well-formed request reached the handler; the malformed one was closed without it.
  EXPECT_EQ(answered, 1);
  EXPECT_TRUE(processEventsUntil([&] { return closedByTheFirst(silent); }));
}

TEST_F(SingleInstanceTest, ASocketLeftByADeadWidgetIsTakenOver) {
  const std::string socket = path() + "/vesk-today.socket";
  foundation::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  // bind creates the name in the folder, and closing the descriptor does not remove it. Since
  // nobody listens there, a connection is refused, which tells a dead socket from a live one.
  ASSERT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fd.reset();  // bound, never listening: what a crash leaves
  EXPECT_EQ(SingleInstance::claim(path())->outcome(), SingleInstance::Outcome::First);
}

TEST_F(SingleInstanceTest, AnythingButAFolderAtTheSocketsNameIsReplacedAFolderIsToldOf) {
  const QString socket = dir.filePath("vesk-today.socket");
  const QString victim = dir.filePath("victim");
  // True only if the file was opened and took all the bytes, so that a failed setup is not
  // mistaken for a result.
  const auto plant = [](const QString& path, const QByteArray& bytes) {
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
  };
  ASSERT_TRUE(plant(victim, "kept"));
  // One way each of occupying the name: a regular file, a named pipe, and a link to a file that
  // must not be touched.
  const std::function<bool()> plants[] = {
      [&] { return plant(socket, "a regular file"); },
      [&] { return ::mkfifo(socket.toLocal8Bit().constData(), 0600) == 0; },
      [&] { return QFile::link(victim, socket); },
  };
  // first is destroyed at the end of each round and takes its socket with it, so the next plant
  // finds the name free.
  for (const auto& planted : plants) {
    ASSERT_TRUE(planted());
    auto first = SingleInstance::claim(path());
    ASSERT_EQ(first->outcome(), SingleInstance::Outcome::First) << first->problem();
    struct stat info {};
    ASSERT_EQ(::lstat(first->socketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // The guard holds: a later one hands over.
    first->onHandOver(
        [](const std::vector<std::string>&, SingleInstance::Answer answer) { answer("ok\n"); });
    auto second = std::async(std::launch::async, [&] { return SingleInstance::claim(path()); });
    ASSERT_TRUE(processEventsUntil(
        [&] { return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(second.get()->outcome(), SingleInstance::Outcome::HandedOver);
  }
  QFile in(victim);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  // The link was replaced and not followed, so the file it pointed to still has its bytes.
  EXPECT_EQ(in.readAll(), "kept");

  ASSERT_TRUE(QDir().mkdir(socket));
  // A folder is not removed, since it may hold something. The claim ends Unguarded, and problem()
  // says what is in the way.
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
  // The refused claims must not leave a socket in a folder that others can enter.
  EXPECT_FALSE(QFile::exists(dir.filePath("vesk-today.socket")));
}

}  // namespace
