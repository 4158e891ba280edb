#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "RuntimeDirectoryFixture.h"
#include "protocol/CommandClient.h"
#include "protocol/CommandServer.h"
#include "protocol/UnixAddress.h"

namespace protocol {
namespace {

using namespace std::chrono_literals;
using Outcome = CommandDelivery::Outcome;

// Runs Qt's event loop, where the server lives, until `done` or the timeout.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
  QDeadlineTimer deadline(timeout);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  return true;
}

class CommandSocketTest : public RuntimeDirectoryFixture {
 protected:
  std::unique_ptr<CommandServer> listen(const std::string& path) {
    auto server = CommandServer::listen(
        path,
        [this](std::string_view url) {
          received.emplace_back(url);
          return url == "bad" ? std::string("not a command") : std::string();
        },
        [this](const std::string& message) { reports.push_back(message); });
    EXPECT_TRUE(server) << server.error();
    return server ? std::move(*server) : nullptr;
  }

  // Sends from a thread of its own while this one serves.
  CommandDelivery send(const std::string& path, const std::string& url) {
    auto delivery = std::async(std::launch::async, [=] { return sendCommandURL(path, url, 3s); });
    EXPECT_TRUE(runUntil([&] { return delivery.wait_for(0s) == std::future_status::ready; }));
    return delivery.get();
  }

  std::string socketPath() const { return runtime() + "/test.socket"; }

  std::vector<std::string> received;
  std::vector<std::string> reports;
};

TEST_F(CommandSocketTest, CarriesCommandsToTheHandlerAndItsAnswersBack) {
  auto server = listen(socketPath());
  ASSERT_TRUE(server);
  const auto info = status(socketPath());
  ASSERT_TRUE(info);
  EXPECT_TRUE(S_ISSOCK(info->st_mode));
  EXPECT_EQ(info->st_mode & 07777, 0600u);

  const CommandDelivery done = send(socketPath(), "vesk://next");
  EXPECT_EQ(done.outcome, Outcome::Done) << done.message;
  const CommandDelivery refused = send(socketPath(), "bad");
  EXPECT_EQ(refused.outcome, Outcome::Refused);
  EXPECT_EQ(refused.message, "not a command");
  EXPECT_EQ(received, (std::vector<std::string>{"vesk://next", "bad"}));
}

TEST_F(CommandSocketTest, NoServerIsToldApartFromAFailure) {
  EXPECT_EQ(sendCommandURL(socketPath(), "vesk://next", 1s).outcome, Outcome::NoServer);
  // A socket file that nobody listens on, as a crashed instance leaves it.
  {
    auto server = listen(socketPath());
    ASSERT_TRUE(server);
  }
  const foundation::FileDescriptor dead(::socket(AF_UNIX, SOCK_STREAM, 0));
  const auto address = unixAddress(socketPath());
  ASSERT_EQ(::bind(dead.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
  EXPECT_EQ(sendCommandURL(socketPath(), "vesk://next", 1s).outcome, Outcome::NoServer);
  EXPECT_EQ(sendCommandURL(socketPath(), "two\nlines", 1s).outcome, Outcome::Failed);
}

TEST_F(CommandSocketTest, ALineSentButNotAnsweredIsToldApartFromOneNotSent) {
  // An instance that takes connections in but never gets to them, as a
  // stopped player: the line waits in the kernel and may yet be read.
  const foundation::FileDescriptor stuck(::socket(AF_UNIX, SOCK_STREAM, 0));
  const auto address = unixAddress(socketPath());
  ASSERT_EQ(::bind(stuck.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
  ASSERT_EQ(::listen(stuck.get(), 4), 0);
  const CommandDelivery unanswered = sendCommandURL(socketPath(), "vesk://next", 300ms);
  EXPECT_EQ(unanswered.outcome, Outcome::Unanswered);
  EXPECT_EQ(unanswered.message, "sent, no answer in time: it may still be carried out");
  const foundation::FileDescriptor taken(::accept(stuck.get(), nullptr, nullptr));
  char line[32] = {};
  EXPECT_EQ(::read(taken.get(), line, sizeof line - 1), 12);
  EXPECT_STREQ(line, "vesk://next\n");
}

TEST_F(CommandSocketTest, OneInstancePerSocketAndADeadOnesSocketIsReplaced) {
  // What a crashed instance leaves: a socket file with nobody behind it.
  {
    const foundation::FileDescriptor dead(::socket(AF_UNIX, SOCK_STREAM, 0));
    const auto address = unixAddress(socketPath());
    ASSERT_EQ(::bind(dead.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
  }
  auto first = listen(socketPath());
  ASSERT_TRUE(first);
  const auto second = CommandServer::listen(
      socketPath(), [](std::string_view) { return std::string(); }, [](const std::string&) {});
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().find("another instance"), std::string::npos) << second.error();
  EXPECT_EQ(send(socketPath(), "vesk://next").outcome, Outcome::Done);

  first.reset();
  EXPECT_FALSE(status(socketPath())) << "the socket outlived its server";
  EXPECT_TRUE(listen(socketPath()));
}

TEST_F(CommandSocketTest, ASilentClientHoldsNobodyUpAndIsDroppedInTime) {
  auto server = listen(socketPath());
  ASSERT_TRUE(server);
  const foundation::FileDescriptor silent(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto address = unixAddress(socketPath());
  ASSERT_EQ(::connect(silent.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address),
            0);
  EXPECT_EQ(send(socketPath(), "vesk://next").outcome, Outcome::Done);

  // Dropped after the server's patience: the silent client reads the end.
  auto ended = std::async(std::launch::async, [&] {
    char byte;
    return ::read(silent.get(), &byte, 1);
  });
  EXPECT_TRUE(runUntil([&] { return ended.wait_for(0s) == std::future_status::ready; },
                       CommandServer::kClientPatience + 2s));
  if (ended.wait_for(0s) == std::future_status::ready)
    EXPECT_EQ(ended.get(), 0);
  else
    ::shutdown(silent.get(), SHUT_RDWR);  // lets the reader go
}

TEST_F(CommandSocketTest, RefusesAPeerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  // The runtime directory shuts other users out before the server sees them;
  // to reach the server's own check, this socket lies where they may connect.
  char folder[] = "/tmp/vesk-peer-XXXXXX";
  if (!::mkdtemp(folder)) GTEST_SKIP() << "no folder other users may enter";
  const std::string path = std::string(folder) + "/test.socket";
  {
    auto server = listen(path);
    ASSERT_TRUE(server);
    ASSERT_EQ(::chmod(folder, 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // 0: connected and sent, and the server closed without an answer.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      const auto address = unixAddress(path);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        ::_exit(2);
      }
      const char line[] = "vesk://next\n";
      [[maybe_unused]] const ssize_t sent = ::send(fd, line, sizeof line - 1, MSG_NOSIGNAL);
      char answer[16];
      ::_exit(::read(fd, answer, sizeof answer) <= 0 ? 0 : 1);
    }
    int status = -1;
    EXPECT_TRUE(runUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_TRUE(received.empty());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("user 65534"), std::string::npos) << reports[0];
  }
  ::unlink((path + ".lock").c_str());
  ::rmdir(folder);
}

// A client socket connected to `path`, sending nothing unless told to.
foundation::FileDescriptor connectTo(const std::string& path) {
  foundation::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const auto address = unixAddress(path);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return foundation::FileDescriptor();
  }
  return fd;
}

TEST_F(CommandSocketTest, FortySilentConnectionsHoldUpNoCommand) {
  auto server = listen(socketPath());
  ASSERT_TRUE(server);
  // Connected from a thread while this one serves: past the listening
  // queue, a connection waits for the server to take it in.
  auto connecting = std::async(std::launch::async, [&] {
    std::vector<foundation::FileDescriptor> silent;
    for (int i = 0; i < 40; ++i) silent.push_back(connectTo(socketPath()));
    return silent;
  });
  ASSERT_TRUE(runUntil([&] { return connecting.wait_for(0s) == std::future_status::ready; }));
  const std::vector<foundation::FileDescriptor> silent = connecting.get();
  for (const foundation::FileDescriptor& fd : silent) ASSERT_TRUE(fd.valid());
  runUntil([] { return false; }, 100ms);
  const CommandDelivery done = send(socketPath(), "vesk://next");
  EXPECT_EQ(done.outcome, Outcome::Done) << done.message;
  EXPECT_EQ(received, (std::vector<std::string>{"vesk://next"}));
}

TEST_F(CommandSocketTest, AConnectAndCloseFloodLetsCommandsThroughAndKeepsTheLogShort) {
  auto server = listen(socketPath());
  ASSERT_TRUE(server);
  std::atomic<bool> flooding{true};
  std::atomic<int> connections{0};
  auto flood = std::async(std::launch::async, [&] {
    while (flooding) {
      if (connectTo(socketPath()).valid()) ++connections;
    }
  });
  auto commands = std::async(std::launch::async, [&] {
    int done = 0;
    for (int i = 0; i < 10; ++i) {
      const auto delivery = sendCommandURL(socketPath(), "vesk://next", 3s);
      if (delivery.outcome == Outcome::Done)
        ++done;
      else
        ADD_FAILURE() << delivery.message;
      std::this_thread::sleep_for(50ms);
    }
    flooding = false;
    return done;
  });
  EXPECT_TRUE(runUntil([&] { return flood.wait_for(0s) == std::future_status::ready; }, 20s));
  flooding = false;
  EXPECT_EQ(commands.get(), 10);
  EXPECT_GT(connections.load(), 100);
  // Beyond a short burst, what a flood causes is told as a count.
  EXPECT_LE(reports.size(), 11u) << (reports.empty() ? "" : reports.back());
}

// The descriptor numbers this process has open.
std::vector<int> openDescriptors() {
  std::vector<int> open;
  DIR* listing = ::opendir("/proc/self/fd");
  if (!listing) return open;
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] != '.') open.push_back(std::atoi(entry->d_name));
  }
  ::closedir(listing);
  return open;
}

double threadCPUSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(CommandSocketTest, OutOfDescriptorsItWaitsInsteadOfSpinningAndServesOnceSomeAreFree) {
  auto server = listen(socketPath());
  ASSERT_TRUE(server);
  // The client's socket is made while descriptors are free; then the limit
  // falls to what is open, and every hole below it is filled.
  foundation::FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(client.valid());
  {
    // The sanitized build checks the type behind each member call, and the
    // first check of a type opens a pipe: meet the server's types while
    // descriptors are still free.
    QSocketNotifier notifier(client.get(), QSocketNotifier::Read);
    notifier.setEnabled(false);
    QTimer timer;
    timer.start(1h);
    timer.stop();
  }
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  const auto open = openDescriptors();
  rlimit low = saved;
  low.rlim_cur = rlim_t(*std::max_element(open.begin(), open.end()) + 1);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<foundation::FileDescriptor> fillers;
  for (;;) {
    foundation::FileDescriptor filler(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!filler.valid()) break;
    fillers.push_back(std::move(filler));
  }
  const auto address = unixAddress(socketPath());
  ASSERT_EQ(::connect(client.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address),
            0);
  const char line[] = "vesk://next\n";
  ASSERT_EQ(::send(client.get(), line, sizeof line - 1, MSG_NOSIGNAL), ssize_t(sizeof line - 1));

  // A server that retries at once burns the whole second. (The loop sleeps
  // until something happens: processEvents with a time limit would poll.)
  const double before = threadCPUSeconds();
  QDeadlineTimer second(1s);
  QTimer::singleShot(1s, [] {});
  while (!second.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  const double spent = threadCPUSeconds() - before;

  fillers.clear();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  EXPECT_LT(spent, 0.3) << "seconds of CPU in one second at the descriptor limit";
  EXPECT_TRUE(runUntil([&] { return !received.empty(); }, 3s)) << "the waiting command was lost";
  char answer[16] = {};
  EXPECT_EQ(::read(client.get(), answer, sizeof answer - 1), 3);
  EXPECT_STREQ(answer, "ok\n");
}

}  // namespace
}  // namespace protocol
