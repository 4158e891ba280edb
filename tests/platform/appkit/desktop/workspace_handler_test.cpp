// Opens URLs through a real desktop handler registered in a private XDG tree.
//
// GIO reads the XDG directories once per process, so each scenario runs in a
// fresh copy of this test binary whose environment names the private tree; the
// copy opens the URLs, times each call on its main thread and drives the event
// loop until every handler has ended, and this side then reads what the
// handler recorded.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/appkit/desktop/Workspace.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/NumberText.h"

namespace appkit {
namespace {

// Set in the copy that opens the URLs: the opens, one to a line.
constexpr char kOpensVariable[] = "VESK_WORKSPACE_TEST_OPENS";
// The file the handler appends to, and how many lines the scenario expects.
constexpr char kReceivedVariable[] = "VESK_WORKSPACE_TEST_RECEIVED";
constexpr char kLinesVariable[] = "VESK_WORKSPACE_TEST_LINES";
// Or, where seeks may collapse, the line the handler writes last.
constexpr char kLastVariable[] = "VESK_WORKSPACE_TEST_LAST";
// The file the copy creates once it has made all its open calls.
constexpr char kOpenedVariable[] = "VESK_WORKSPACE_TEST_OPENED";
// An activation token the copy sets in its own environment after its opens.
constexpr char kLateTokenVariable[] = "VESK_WORKSPACE_TEST_LATE_TOKEN";

// An open call that takes longer than this waits for something; opening only
// looks the handler up and queues.
constexpr auto kLongestOpenCall = std::chrono::milliseconds(200);

constexpr char kStartupID[] = "vesk-test-startup";
constexpr char kActivationToken[] = "vesk-test-token";
constexpr char kHandlerID[] = "com.vesk.TestHandler";
constexpr WorkspaceLaunchOptions kQuiet = kWorkspaceLaunchWithoutActivation;

struct Open {
  WorkspaceLaunchOptions options;
  std::optional<std::string> bundleIdentifier;
  bool handedOn;  // what openURLs should answer
  std::string url;
  int pauseBefore = 0;  // milliseconds
};

struct Scenario {
  std::string name;
  std::vector<Open> opens;
  std::vector<std::string> received;  // the handler's lines, in order
  // Whether the session bus takes connections and never answers until all
  // opens are made; otherwise there is no bus at all.
  bool deafBus = false;
  // Set as XDG_ACTIVATION_TOKEN once all opens are made, while a launch waits.
  std::string lateToken = {};
  // Whether seeks that wait behind a busy handler may collapse into the newest:
  // then `received` holds only what must arrive, and anything else that
  // arrives must be something opened, in the order it was opened.
  bool collapses = false;
  // How long the handler takes for each URL (its `sleep` argument).
  std::string handlerTime = "0";
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

std::string seekURL(int step) {
  return "vesk://seek?" + foundation::fixedNotation(static_cast<float>(step) / 29.0f);
}

// A seek whose handler takes its time: handlers started without waiting for
// it to end would overtake it.
const std::string kSlowSeek = seekURL(3);

// A handler's line: the URL, the number of arguments it got, its tokens.
std::string quiet(const std::string& url) {
  return url + " 1 none none";
}
std::string activated(const std::string& url) {
  return url + " 1 " + kStartupID + " " + kActivationToken;
}

Open quietOpen(const std::string& url, int pauseBefore = 0) {
  return {kQuiet, std::nullopt, true, url, pauseBefore};
}

std::vector<Scenario> scenarios() {
  // The seeks of a burst collapse while the handler is busy: what arrives is
  // in order and ends with the last one.
  Scenario burst{"BurstOfSeeksArrivesInOrderEndingWithTheLast", {}, {}};
  for (int step = 0; step < 30; ++step) burst.opens.push_back(quietOpen(seekURL(step)));
  burst.received = {quiet(seekURL(29))};
  burst.collapses = true;

  // A slider dragged for 3 s at 60 Hz, with a handler that takes 40 ms.
  Scenario drag{"DraggedSeeksEndWithTheLastOne", {}, {}};
  for (int step = 0; step < 180; ++step) drag.opens.push_back(quietOpen(seekURL(step), 16));
  drag.received = {quiet(seekURL(179))};
  drag.collapses = true;
  drag.handlerTime = "0.04";

  // Commands without a query are never merged: every next of a burst arrives,
  // and the seeks around them only collapse up to them.
  Scenario mixed{"EveryNextOfABurstArrivesBetweenCollapsedSeeks", {}, {}};
  for (int step = 0; step < 30; ++step) {
    mixed.opens.push_back(quietOpen(seekURL(step)));
    if (step % 10 == 9 || step == 4) {
      mixed.opens.push_back(quietOpen("vesk://next"));
      mixed.received.push_back(quiet(seekURL(step)));
      mixed.received.push_back(quiet("vesk://next"));
    }
  }
  for (int i = 0; i < 20; ++i) {
    mixed.opens.push_back(quietOpen("vesk://next"));
    mixed.received.push_back(quiet("vesk://next"));
  }
  mixed.opens.push_back(quietOpen("vesk://togglePlay"));
  mixed.received.push_back(quiet("vesk://togglePlay"));
  mixed.collapses = true;
  mixed.handlerTime = "0.04";

  // Text that a shell would act on reaches the handler as one argument, as is.
  Scenario hostile{"HostileTextArrivesAsOneArgument", {}, {}};
  for (const char* url :
       {"vesk://next/;touch%20pwned", "vesk://next/'$(touch)'", "vesk://next/a&&reboot",
        "vesk://next/%22%20%3B%20touch%20pwned", "vesk://seek?0.5;id"}) {
    hostile.opens.push_back(quietOpen(url));
    hostile.received.push_back(quiet(url));
  }
  // Behind a handler that keeps running, what repeats collapses as its
  // opener asks: a step pressed in a burst leaves one waiting, toggles
  // pressed an even number of times leave none, and different commands keep
  // their order.
  constexpr WorkspaceLaunchOptions kStep = kQuiet | kWorkspaceLaunchDroppingRepeats;
  constexpr WorkspaceLaunchOptions kToggle = kQuiet | kWorkspaceLaunchCancellingRepeats;
  Scenario repeats{
      "RepeatsWaitingBehindABusyHandlerCollapseAsAsked", {quietOpen("vesk://hold")}, {}};
  for (int i = 0; i < 20; ++i) repeats.opens.push_back({kStep, std::nullopt, true, "vesk://next"});
  for (int i = 0; i < 3; ++i) {
    repeats.opens.push_back({kToggle, std::nullopt, true, "vesk://togglePlay"});
  }
  repeats.opens.push_back({kStep, std::nullopt, true, "vesk://next"});
  repeats.opens.push_back({kStep, std::nullopt, true, "vesk://previous"});
  repeats.opens.push_back({kStep, std::nullopt, true, "vesk://previous"});
  repeats.opens.push_back({kToggle, std::nullopt, true, "vesk://togglePlay"});
  repeats.opens.push_back(quietOpen("vesk://after"));
  repeats.received = {"vesk://hold begin", quiet("vesk://next"), quiet("vesk://previous"),
                      quiet("vesk://after"), "vesk://hold end"};

  // GIO's launching waits for the bus without limit; the opens must not, and
  // the queue must hold everything until the bus gives up.
  Scenario deaf = burst;
  deaf.name = "SessionBusThatNeverAnswersHoldsUpNoOpenCall";
  deaf.deafBus = true;
  return {
      {"CommandArrivesOnceWithoutActivationTokens",
       {{kQuiet, std::nullopt, true, "vesk://togglePlay"}},
       {quiet("vesk://togglePlay")}},
      burst,
      drag,
      mixed,
      repeats,
      hostile,
      // The tokens of this process do reach a handler when it may come to the front.
      {"ActivationLeavesTheTokens",
       {{0, std::nullopt, true, "vesk://next"}},
       {activated("vesk://next")}},
      // The first handler stays, as a player started by the first command does.
      {"HandlerThatKeepsRunningHoldsTheQueueOnlyAWhile",
       {{kQuiet, std::nullopt, true, "vesk://hold"}, {kQuiet, std::nullopt, true, "vesk://after"}},
       {"vesk://hold begin", quiet("vesk://after"), "vesk://hold end"}},
      {"NamedApplicationAndMissingHandlers",
       {{kQuiet, std::nullopt, false, "other://unhandled"},
        {kQuiet, kHandlerID, true, "other://named"},
        {kQuiet, "com.vesk.Missing", false, "vesk://previous"},
        {kQuiet, std::nullopt, true, "vesk://next"}},
       {quiet("other://named"), quiet("vesk://next")}},
      deaf,
      // The queued launch starts after the host has changed its environment:
      // the handler still gets the environment of the moment it was opened.
      {"HandlerGetsTheEnvironmentOfTheOpenCall",
       {{kQuiet, std::nullopt, true, "vesk://hold"}, {0, std::nullopt, true, "vesk://after"}},
       {"vesk://hold begin", activated("vesk://after"), "vesk://hold end"},
       false,
       "changed-after-the-open"},
  };
}

bool writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

std::vector<std::string> readLines(const QString& path) {
  QFile file(path);
  std::vector<std::string> lines;
  if (!file.open(QIODevice::ReadOnly)) return lines;
  std::istringstream in(file.readAll().toStdString());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Records each URL with the activation tokens it inherited. One URL keeps it
// running until the URL after it has come; another makes it slow.
constexpr char kHandlerScript[] = R"(#!/bin/sh
out="$VESK_WORKSPACE_TEST_RECEIVED"
case "$1" in
  vesk://hold)
    printf '%s begin\n' "$1" >> "$out"
    i=0
    until grep -q '^vesk://after' "$out" || [ $i -ge 400 ]; do
      sleep 0.05; i=$((i + 1))
    done
    printf '%s end\n' "$1" >> "$out"
    exit 0;;
  "$VESK_WORKSPACE_TEST_SLOW") sleep 0.3;;
esac
sleep "$VESK_WORKSPACE_TEST_TIME"
printf '%s %s %s %s\n' "$1" "$#" "${DESKTOP_STARTUP_ID-none}" "${XDG_ACTIVATION_TOKEN-none}" \
  >> "$out"
)";

constexpr char kHandlerEntry[] = R"([Desktop Entry]
Type=Application
Name=Vesk test handler
Exec="%1" %u
MimeType=x-scheme-handler/vesk;
NoDisplay=true
)";

constexpr char kDefaults[] = R"([Default Applications]
x-scheme-handler/vesk=%1.desktop
)";

// The private desktop: a handler for the vesk scheme, made its default, and
// nothing else, not even the system's applications.
class HandlerTree {
 public:
  HandlerTree() {
    const QString root = dir_.path();
    received_ = root + "/received";
    for (const char* sub : {"data/applications", "config", "system-data", "system-config"}) {
      QDir(root).mkpath(sub);
    }
    const QString handler = root + "/handler";
    ok_ = writeFile(handler, kHandlerScript) &&
          QFile::setPermissions(handler, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
          writeFile(root + "/data/applications/" + kHandlerID + ".desktop",
                    QString(kHandlerEntry).arg(handler).toUtf8()) &&
          writeFile(root + "/config/mimeapps.list", QString(kDefaults).arg(kHandlerID).toUtf8());
  }

  bool ok() const { return ok_ && dir_.isValid(); }
  const QString& received() const { return received_; }

  QString path(const char* name) const { return dir_.path() + "/" + name; }

  QProcessEnvironment environment() const {
    auto env = QProcessEnvironment::systemEnvironment();
    const QString root = dir_.path();
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_DIRS", root + "/system-data");
    env.insert("XDG_CONFIG_DIRS", root + "/system-config");
    // No session bus: GIO announces each launch there, and this test must
    // neither reach the user's bus nor start one.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/no-bus");
    env.insert("DESKTOP_STARTUP_ID", kStartupID);
    env.insert("XDG_ACTIVATION_TOKEN", kActivationToken);
    env.insert(kReceivedVariable, received_);
    env.insert("VESK_WORKSPACE_TEST_SLOW", QString::fromStdString(kSlowSeek));
    return env;
  }

 private:
  QTemporaryDir dir_;
  QString received_;
  bool ok_ = false;
};

// A session bus socket that takes connections and never reads them, as a bus
// daemon that hangs does.
class DeafBus {
 public:
  explicit DeafBus(const QString& path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    listening_ = fd_.valid() && std::size_t(bytes.size()) < sizeof address.sun_path;
    if (!listening_) return;
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    listening_ =
        bind(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        listen(fd_.get(), 16) == 0;
  }
  DeafBus(const DeafBus&) = delete;
  DeafBus& operator=(const DeafBus&) = delete;

  bool listening() const { return listening_; }
  // Whether a caller has connected and waits for an answer.
  bool called() const {
    pollfd request{fd_.get(), POLLIN, 0};
    return fd_.valid() && poll(&request, 1, 0) == 1;
  }
  // Closes the socket: callers waiting for their answer see the connection
  // reset, and later ones are refused.
  void hangUp() { fd_.reset(); }

 private:
  foundation::FileDescriptor fd_;
  bool listening_ = false;
};

// Whether `part` is `whole` with some lines left out, the rest in order.
bool isSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  auto next = whole.begin();
  for (const auto& line : part) {
    next = std::find(next, whole.end(), line);
    if (next == whole.end()) return false;
    ++next;
  }
  return true;
}

class WorkspaceHandlerTest : public testing::TestWithParam<Scenario> {};

TEST_P(WorkspaceHandlerTest, HandlerReceivesWhatWasOpened) {
  const Scenario& scenario = GetParam();
  HandlerTree tree;
  ASSERT_TRUE(tree.ok());

  std::string opens;
  for (const auto& open : scenario.opens) {
    opens += std::to_string(open.options) + "\t" + open.bundleIdentifier.value_or("-") + "\t" +
             (open.handedOn ? "1" : "0") + "\t" + open.url + "\t" +
             std::to_string(open.pauseBefore) + "\n";
  }
  auto env = tree.environment();
  env.insert(kOpensVariable, QString::fromStdString(opens));
  if (scenario.collapses) {
    env.insert(kLastVariable, QString::fromStdString(quiet(scenario.opens.back().url)));
  } else {
    env.insert(kLinesVariable, QString::number(scenario.received.size()));
  }
  env.insert("VESK_WORKSPACE_TEST_TIME", QString::fromStdString(scenario.handlerTime));
  env.insert(kOpenedVariable, tree.path("opened"));
  if (!scenario.lateToken.empty()) {
    env.insert(kLateTokenVariable, QString::fromStdString(scenario.lateToken));
  }
  std::optional<DeafBus> bus;
  if (scenario.deafBus) {
    bus.emplace(tree.path("deaf-bus"));
    ASSERT_TRUE(bus->listening());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + tree.path("deaf-bus"));
  }

  QProcess opener;
  opener.setProcessEnvironment(env);
  opener.setProcessChannelMode(QProcess::MergedChannels);
  opener.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=WorkspaceHandlerOpener.OpensAndWaitsForEveryHandler"});
  if (scenario.deafBus) {
    // The bus stays deaf until every open call has returned and a launch is
    // waiting for the bus's answer.
    QDeadlineTimer deadline(20000);
    const auto held = [&] { return QFile::exists(tree.path("opened")) && bus->called(); };
    while (!held() && !deadline.hasExpired() && !opener.waitForFinished(10)) {
    }
    EXPECT_TRUE(held()) << "no launch reached the bus while the opens were made";
    bus->hangUp();
  }
  ASSERT_TRUE(opener.waitForFinished(60000)) << "the opening process did not finish";
  EXPECT_TRUE(opener.exitStatus() == QProcess::NormalExit && opener.exitCode() == 0)
      << opener.readAll().toStdString();
  const std::vector<std::string> received = readLines(tree.received());
  if (!scenario.collapses) {
    EXPECT_EQ(received, scenario.received);
    return;
  }
  std::vector<std::string> sent;
  for (const auto& open : scenario.opens) sent.push_back(quiet(open.url));
  EXPECT_TRUE(isSubsequence(received, sent)) << "something arrived out of order or unopened";
  EXPECT_TRUE(isSubsequence(scenario.received, received)) << "something that must arrive did not";
  EXPECT_FALSE(received.empty());
  if (!received.empty()) {
    EXPECT_EQ(received.back(), sent.back());
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WorkspaceHandlerTest, testing::ValuesIn(scenarios()),
                         [](const auto& info) { return info.param.name; });

// Whether this process has a child, running or ended but not yet reaped; it
// reaps nothing itself.
bool hasChildren() {
  siginfo_t info{};
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// The opening side, run only inside a copy of the binary started above.
TEST(WorkspaceHandlerOpener, OpensAndWaitsForEveryHandler) {
  const QString opens = qEnvironmentVariable(kOpensVariable);
  if (opens.isEmpty()) GTEST_SKIP() << "runs only in the process WorkspaceHandlerTest starts";
  const QString received = qEnvironmentVariable(kReceivedVariable);
  const auto lines = std::size_t(qEnvironmentVariableIntValue(kLinesVariable));

  for (const QString& line : opens.split('\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split('\t');
    ASSERT_EQ(fields.size(), 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(fields[4].toInt()));
    const auto url = foundation::URL::URLWithString(fields[3].toStdString());
    ASSERT_TRUE(url) << fields[3].toStdString();
    const auto bundle =
        fields[1] == "-" ? std::nullopt : std::optional<std::string>(fields[1].toStdString());
    const auto before = std::chrono::steady_clock::now();
    const bool handedOn = Workspace::sharedWorkspace()->openURLs({*url}, bundle, fields[0].toUInt(),
                                                                 nullptr, nullptr);
    const auto took = std::chrono::steady_clock::now() - before;
    EXPECT_EQ(handedOn, fields[2] == "1") << url->absoluteString();
    EXPECT_LT(took, kLongestOpenCall)
        << url->absoluteString() << " took "
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  }
  if (const char* late = std::getenv(kLateTokenVariable)) {
    setenv("XDG_ACTIVATION_TOKEN", late, 1);
  }
  ASSERT_TRUE(writeFile(qEnvironmentVariable(kOpenedVariable), ""));

  // Every line written and every handler ended and reaped, or the deadline.
  const std::string last = qEnvironmentVariable(kLastVariable).toStdString();
  const auto arrived = [&] {
    const auto got = readLines(received);
    return last.empty() ? got.size() >= lines : !got.empty() && got.back() == last;
  };
  const auto done = [&] { return arrived() && !hasChildren(); };
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  check.start(5);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_TRUE(arrived()) << "not every line, or not the last one, arrived";
  EXPECT_FALSE(hasChildren()) << "a handler is still running or was never reaped";
}

}  // namespace
}  // namespace appkit
