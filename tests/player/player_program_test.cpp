#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cerrno>
#include <set>

#include "PlayerFixture.h"
#include "platform/foundation/FileDescriptor.h"
#include "protocol/CommandClient.h"

using player::PlayerFixture;

namespace {

// Adds nothing of its own: the name gives the suite its title, and run, startPlayer, waitFor and
// state come from the fixture.
class PlayerProgramTest : public PlayerFixture {};

TEST_F(PlayerProgramTest, HelpAndVersionGoToStandardOutput) {
  const Run help = run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: vesk-player")) << help.out.toStdString();
  EXPECT_TRUE(help.err.isEmpty());
  const Run version = run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Compared whole, so a new version number has to be changed here too.
  EXPECT_EQ(version.out, "vesk-player 0.1.0\n");
}

TEST_F(PlayerProgramTest, ABadCommandLineIsOneLineAndTheUsage) {
  // The expected usage comes from the program itself, so a reworded help text does not break this
  // test.
  const QString usage = run({"--help"}).out;
  // One case each of an unknown option, a value given to a flag that takes none, and two commands
  // at once.
  for (const QStringList& arguments : {QStringList{"--loud"}, QStringList{"--idle=yes"},
                                       QStringList{"vesk://next", "vesk://previous"}}) {
    const Run bad = run(arguments);
    EXPECT_EQ(bad.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(bad.out.isEmpty());
    const QString firstLine = bad.err.section('\n', 0, 0);
    EXPECT_TRUE(firstLine.startsWith("vesk-player: ")) << bad.err.toStdString();
    // All of standard error is compared: the one line, then the usage byte for byte, with nothing
    // before, between or after.
    EXPECT_EQ(bad.err, firstLine + "\n" + usage);
  }
}

TEST_F(PlayerProgramTest, RefusesARuntimeDirectoryThatIsNotPrivate) {
  // A copy: the variable is missing for this one run, and the later run still gets the fixture's
  // directory.
  auto env = environment();
  env.remove("XDG_RUNTIME_DIR");
  const Run unset = run({}, env);
  EXPECT_EQ(unset.exitCode, 1);
  EXPECT_EQ(unset.err, "vesk-player: XDG_RUNTIME_DIR is not set\n");

  // Asserted, because with a directory still private the next run would become a player and not
  // return with a refusal.
  ASSERT_EQ(::chmod(runtime().toLocal8Bit().constData(), 0755), 0);
  const Run open = run({});
  EXPECT_EQ(open.exitCode, 1);
  EXPECT_TRUE(open.err.contains("open to other users")) << open.err.toStdString();
  // The refusal has to come before the container is made, not after.
  EXPECT_FALSE(QFile::exists(container()));
}

TEST_F(PlayerProgramTest, RewritesTheFilesOftenWhilePlaying) {
  startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  // A snapshot for the later comparisons of ratio and elapsed time.
  const QJsonObject first = state();
  EXPECT_EQ(first["title"].toString(), "Morning Tram");
  EXPECT_EQ(first["artist"].toString(), "The Lantern Choir");
  EXPECT_EQ(first["album"].toString(), "City Lights");
  EXPECT_TRUE(first["playing"].toBool());
  // The prefix admits -3:50 to -3:59, so a few seconds lost before the first read do no harm.
  EXPECT_TRUE(first["remaining"].toString().startsWith("-3:5"));

  // New records keep coming, each a new file, the position moving. (It is four
  // a second; the bound is loose so that a loaded machine cannot fail it.)
  std::set<ino_t> files;
  std::set<QByteArray> records;
  QElapsedTimer clock;
  clock.start();
  QJsonObject later = first;
  // The ratio has to grow by more than 1/232, about 0.0043, which is roughly a second in a track
  // with some 3:50 to run. The displayed time must differ as well.
  const auto moved = [&] {
    return later["ratio"].toDouble() > first["ratio"].toDouble() + 1.0 / 232 &&
           later["elapsed"] != first["elapsed"];
  };
  // Ends when all three conditions hold or after ten seconds. Running out of time is no failure by
  // itself; the expectations below repeat the conditions and show which one was not met.
  while ((files.size() < 4 || records.size() < 4 || !moved()) && clock.elapsed() < 10000) {
    // A file put in place of the old one has another inode, while one rewritten in place keeps its
    // own. Inode numbers can be used again, so the set may count fewer files than were written.
    if (const auto info = status("playbackstate.dat")) files.insert(info->st_ino);
    records.insert(bytes("playbackstate.dat"));
    if (const QJsonObject now = state(); now.contains("ratio")) later = now;
    QThread::msleep(20);
  }
  EXPECT_GE(files.size(), 4u);
  EXPECT_GE(records.size(), 4u);
  EXPECT_GT(later["ratio"].toDouble(), first["ratio"].toDouble() + 1.0 / 232);
  EXPECT_NE(later["elapsed"], first["elapsed"]);

  // What the widget accepts: regular files of the user's, in a 0700 container.
  struct stat container {};
  // The local struct hides the fixture's method of the same name, hence this->.
  ASSERT_EQ(::stat(this->container().toLocal8Bit().constData(), &container), 0);
  EXPECT_EQ(container.st_mode & 07777, 0700u);
  for (const char* name : {"playbackstate.dat", "playbackstate-last.dat", "playbackimage.dat"}) {
    const auto info = status(name);
    ASSERT_TRUE(info) << name;
    EXPECT_TRUE(S_ISREG(info->st_mode)) << name;
    EXPECT_EQ(info->st_uid, ::geteuid()) << name;
    EXPECT_EQ(info->st_dev, container.st_dev) << name;
  }
  // These are the first four bytes of the PNG signature. The hex escape ends before the P, which
  // is no hex digit.
  EXPECT_TRUE(bytes("playbackimage.dat").startsWith("\x89PNG"));
}

TEST_F(PlayerProgramTest, IdleWritesAStateWithNoTrack) {
  startPlayer({"--idle"});
  // An idle record has no title to wait for, so the file's existence is the sign here.
  ASSERT_TRUE(waitFor([&] { return QFile::exists(file("playbackstate.dat")); }));
  EXPECT_EQ(bytes("playbackstate.dat"), R"({"playing":false})");
  EXPECT_FALSE(QFile::exists(file("playbackimage.dat")));
  // Nothing moves: the last-state file settles on the same record.
  EXPECT_TRUE(waitFor([&] { return bytes("playbackstate-last.dat") == R"({"playing":false})"; }));
  // With no track to move to, the command still counts as carried out, and the record stays as it
  // was.
  EXPECT_EQ(run({"vesk://next"}).exitCode, 0);
  EXPECT_EQ(bytes("playbackstate.dat"), R"({"playing":false})");
}

TEST_F(PlayerProgramTest, OnePlayerAtATimeAndAnOrderlyStopLeavesNothing) {
  QProcess& player = startPlayer();
  // The same runtime directory means the same socket, so the second instance has to give way while
  // the first runs on.
  const Run second = run({});
  EXPECT_EQ(second.exitCode, 1);
  EXPECT_TRUE(second.err.contains("already answers")) << second.err.toStdString();

  stop(player);
  // NormalExit means that the process returned an exit code and was not killed by a signal; only
  // then can its own clean-up account for the missing files.
  EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(player.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(socketPath()));
  for (const char* name : {"playbackstate.dat", "playbackstate-last.dat", "playbackimage.dat"}) {
    EXPECT_FALSE(QFile::exists(file(name))) << name;
  }
}

TEST_F(PlayerProgramTest, CommandsHandedOnChangeWhatTheFilesSay) {
  QProcess& player = startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  const QByteArray firstCover = bytes("playbackimage.dat");
  // Dereferenced at once: the cover has to be in place by the time the state names a title.
  const timespec firstTime = status("playbackimage.dat")->st_mtim;

  // Each handler exits only once the player has written the outcome.
  EXPECT_EQ(run({"vesk://togglePlay"}).exitCode, 0);
  // Being paused is what makes the exact values below possible: the position stays at 0:00 after
  // the change of track and at 0.5 after the seek.
  EXPECT_FALSE(state()["playing"].toBool());
  EXPECT_EQ(run({"vesk://next"}).exitCode, 0);
  EXPECT_EQ(state()["title"].toString().left(24), "An Unreasonably Long Tit");
  EXPECT_EQ(state()["elapsed"].toString(), "0:00");
  EXPECT_EQ(state()["remaining"].toString(), "-4:10");
  EXPECT_TRUE(bytes("playbackimage.dat").startsWith("\xff\xd8")) << "no JPEG";
  EXPECT_NE(bytes("playbackimage.dat"), firstCover);
  const timespec nextTime = status("playbackimage.dat")->st_mtim;
  // Seconds are compared first and nanoseconds only when they are equal, since both covers may
  // well be written within one second.
  EXPECT_TRUE(nextTime.tv_sec > firstTime.tv_sec ||
              (nextTime.tv_sec == firstTime.tv_sec && nextTime.tv_nsec > firstTime.tv_nsec));
  // The track lasts 4:10, or 250 seconds; half of that is 125 seconds, so elapsed and remaining
  // both read 2:05.
  EXPECT_EQ(run({"vesk://seek?0.500000"}).exitCode, 0);
  EXPECT_EQ(state()["ratio"].toDouble(), 0.5);
  EXPECT_EQ(state()["elapsed"].toString(), "2:05");
  EXPECT_EQ(state()["remaining"].toString(), "-2:05");

  // Paused and settled: a bad command is reported and rewrites nothing.
  ASSERT_TRUE(
      waitFor([&] { return bytes("playbackstate-last.dat") == bytes("playbackstate.dat"); }));
  // The inode is kept along with the bytes because a rewrite with the same content would go unseen
  // in the bytes alone.
  const ino_t before = status("playbackstate.dat")->st_ino;
  const QByteArray record = bytes("playbackstate.dat");
  const Run bad = run({"vesk://seek?1.5"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err, "vesk-player: seek position \"1.5\" is outside 0 to 1\n");
  EXPECT_EQ(run({"vesk://rewind"}).exitCode, 1);
  EXPECT_EQ(status("playbackstate.dat")->st_ino, before);
  EXPECT_EQ(bytes("playbackstate.dat"), record);

  stop(player);
  // Read after the stop, when the player can add nothing more. Both refusals were told to their
  // handlers and have to be in the player's own output too.
  const QString reported = QString::fromUtf8(player.readAllStandardError());
  EXPECT_TRUE(reported.contains("vesk-player: seek position \"1.5\" is outside 0 to 1\n"))
      << reported.toStdString();
  EXPECT_TRUE(reported.contains("vesk-player: unknown command \"rewind\""))
      << reported.toStdString();
}

TEST_F(PlayerProgramTest, HandlersRacingWithNoPlayerStartOneAndDeliverBoth) {
  // The player a handler starts comes back to this process when the handler
  // ends, and is stopped here.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  QProcess first;
  QProcess second;
  // Both are started before either is waited for, so that they overlap; run() would finish the
  // first before the second began.
  for (QProcess* handler : {&first, &second}) {
    handler->setProcessEnvironment(environment());
    handler->start(VESK_PLAYER_PROGRAM, {"vesk://next"});
  }
  // QProcess has to collect both handlers here, because the waitpid(-1) at the end takes any child
  // of this process.
  for (QProcess* handler : {&first, &second}) {
    ASSERT_TRUE(handler->waitForFinished(10000));
    EXPECT_EQ(handler->exitCode(), 0) << handler->readAllStandardError().toStdString();
  }
  const auto pid = serverProcess();
  ASSERT_TRUE(pid);
  // A new player begins at the first track and each command moves it one on, so the third title
  // proves that both arrived. With one lost, the second title would stand here.
  EXPECT_EQ(state()["title"].toString(), "始発電車の窓から") << "not two steps on";

  ASSERT_EQ(::kill(*pid, SIGTERM), 0);
  // With WNOHANG, waitpid returns 0 while the player still runs and its pid once it has ended, so
  // polling it both waits and reaps.
  EXPECT_TRUE(waitFor([&] { return ::waitpid(*pid, nullptr, WNOHANG) == *pid; }));
  // A player that lost the race for the lock ends by itself.
  EXPECT_TRUE(waitFor([] { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }))
      << "a player is left running";
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(PlayerProgramTest, AFloodOfRefusedCommandsLeavesAShortLog) {
  QProcess& player = startPlayer();
  using Outcome = protocol::CommandDelivery::Outcome;
  // Sent through the client library from this process, which spares starting a program for each of
  // the 2000 commands.
  for (int i = 0; i < 2000; ++i) {
    const auto refused = protocol::sendCommandURL(socketPath().toStdString(), "vesk://rewind",
                                                  std::chrono::seconds(3));
    ASSERT_EQ(refused.outcome, Outcome::Refused) << refused.message;
  }
  EXPECT_EQ(
      protocol::sendCommandURL(socketPath().toStdString(), "vesk://next", std::chrono::seconds(3))
          .outcome,
      Outcome::Done);
  stop(player);
  // Each handler is told; the log has a few of them and a count.
  const QStringList lines =
      QString::fromUtf8(player.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  // The message after << is evaluated only on failure, and then there are at least 13 lines, so
  // last() has one to return.
  EXPECT_LE(lines.size(), 12) << lines.last().toStdString();
  // An assertion, as last() below needs a list that is not empty.
  ASSERT_GE(lines.size(), 1);
  EXPECT_TRUE(lines.last().startsWith("vesk-player: left out ")) << lines.last().toStdString();
}

TEST_F(PlayerProgramTest, APlayerAHandlerStartsLeavesTheCallersStreamsAndSession) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // The shell waits for the end of the handler's output, which never comes
  // while a player it started holds the pipe.
  const Run captured = runProgram(
      "/bin/sh", {"-c", "out=$(\"$0\" vesk://next 2>&1); echo \"[$out]\"", VESK_PLAYER_PROGRAM},
      environment(), 5000);
  // The shell takes the argument after its script as $0, here the player's program, and 2>&1 puts
  // errors into $out too. The brackets make an empty output visible; if the substitution never
  // ended, echo would print nothing at all.
  EXPECT_EQ(captured.out.toStdString(), "[]\n") << captured.err.toStdString();
  const auto pid = serverProcess();
  ASSERT_TRUE(pid);
  // A process whose session id is its own pid leads a session, so it does not belong to the
  // caller's.
  EXPECT_EQ(::getsid(*pid), *pid) << "not in a session of its own";
  const auto target = [&](int fd) {
    return QFileInfo(QString("/proc/%1/fd/%2").arg(*pid).arg(fd)).symLinkTarget().toStdString();
  };
  EXPECT_EQ(target(0), "/dev/null");
  EXPECT_EQ(target(1), "/dev/null");
  const QString log = runtime() + "/vesk-player.log";
  // The link in /proc names the resolved path, so the log's path is resolved as well before the
  // two are compared.
  EXPECT_EQ(target(2), QFileInfo(log).canonicalFilePath().toStdString());

  // What it has to say goes to its log, private to the user.
  EXPECT_EQ(run({"vesk://rewind"}).exitCode, 1);
  QFile in(log);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_TRUE(in.readAll().contains("vesk-player: unknown command \"rewind\""));
  // Qt's flags keep one hex digit for each class of user: 0x0070 is the group and 0x0007 the
  // others. The mask is therefore not the octal 077.
  EXPECT_EQ(QFile::permissions(log) & 0x0077, 0) << "the log is open to others";
  ASSERT_EQ(::kill(*pid, SIGTERM), 0);
  EXPECT_TRUE(waitFor([&] { return ::waitpid(*pid, nullptr, WNOHANG) == *pid; }));
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(PlayerProgramTest, WhateverStandsAtTheLogsNameHoldsNoHandlerUp) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  const QString log = runtime() + "/vesk-player.log";
  const QString victim = runtime() + "/victim";
  {
    QFile out(victim);
    // The text is 15 bytes long. The block around it closes the file, so the content is on disk
    // before a player starts.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write("the user's own\n") == 15);
  }
  struct Case {
    const char* what;
    // Puts the obstacle at the log's name and tells whether that worked.
    std::function<bool()> plant;
    bool replaced;  // by a log of the player's own
  } const cases[] = {
      // Opening a FIFO to write waits for a reader, for good.
      {"a FIFO", [&] { return ::mkfifo(log.toLocal8Bit().constData(), 0600) == 0; }, true},
      {"a link", [&] { return QFile::link(victim, log); }, true},
      {"a folder", [&] { return QDir().mkdir(log); }, false},
  };
  // Each round needs the log's name free and no player running, which the end of the round before
  // sees to.
  for (const Case& c : cases) {
    ASSERT_TRUE(c.plant()) << c.what;
    const Run handed = run({"vesk://next"});
    EXPECT_EQ(handed.exitCode, 0) << c.what << ": " << handed.err.toStdString();
    const auto pid = serverProcess();
    ASSERT_TRUE(pid) << c.what;
    // For the folder, which cannot be replaced by a log, it is enough that the command succeeds
    // and a player serves.
    if (c.replaced) {
      EXPECT_TRUE(QFileInfo(log).isFile() && !QFileInfo(log).isSymLink()) << c.what;
      EXPECT_EQ(QFileInfo(QString("/proc/%1/fd/2").arg(*pid)).symLinkTarget(),
                QFileInfo(log).canonicalFilePath())
          << c.what;
    }
    ASSERT_EQ(::kill(*pid, SIGTERM), 0);
    EXPECT_TRUE(waitFor([&] { return ::waitpid(*pid, nullptr, WNOHANG) == *pid; }));
    // One of these two calls fails in each round, which is fine: remove() takes a file or a link,
    // not the link's target, and rmdir() takes the folder.
    QFile::remove(log);
    QDir().rmdir(log);
  }
  // In the link's round, a player that wrote through the link would have changed this file.
  QFile in(victim);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), "the user's own\n");
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// Peers that connect and never send a line, each holding a descriptor of the
// player's until it drops them.
std::vector<foundation::FileDescriptor> silentPeers(const QString& socket, int count) {
  // The caller has to keep the returned vector for as long as the connections are to last.
  std::vector<foundation::FileDescriptor> peers;
  // Zeroed, so the copied path ends in a NUL; the path has to be shorter than sun_path.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = socket.toLocal8Bit();
  std::copy(path.begin(), path.end(), address.sun_path);
  for (int i = 0; i < count; ++i) {
    foundation::FileDescriptor peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A connection that fails is left out, so there may be fewer peers than asked for.
    if (::connect(peer.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      peers.push_back(std::move(peer));
    }
  }
  return peers;
}

// Linux shows one folder per thread under /proc/<pid>/task. A process that has gone gives 0.
int threadCount(qint64 pid) {
  return int(
      QDir(QString("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

TEST_F(PlayerProgramTest, AtALowDescriptorLimitItRefusesClientsButNeverAborts) {
  // Below what it needs to begin with, it says so.
  const Run tooFew =
      runProgram("prlimit", {"--nofile=12", VESK_PLAYER_PROGRAM}, environment(), 10000);
  // prlimit turns into the program it is given, so this is the player's own exit code.
  EXPECT_EQ(tooFew.exitCode, 1);
  EXPECT_TRUE(tooFew.err.contains("too few file descriptors")) << tooFew.err.toStdString();

  // The limit counts the three streams as well: at 16, the player has 13 descriptors left for
  // everything else.
  for (const int limit : {32, 20, 16}) {
    QProcess player;
    player.setProcessEnvironment(environment());
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // As `prlimit --nofile=N` from a shell, with only the three streams open.
    player.setChildProcessModifier([limit] {
      // Both the soft and the hard limit are set, so the player cannot simply raise its own.
      const rlimit descriptors{rlim_t(limit), rlim_t(limit)};
      ::setrlimit(RLIMIT_NOFILE, &descriptors);
      ::close_range(3, ~0U, 0);
    });
    player.start(VESK_PLAYER_PROGRAM, {});
    ASSERT_TRUE(player.waitForStarted()) << limit;
    ASSERT_TRUE(waitFor([&] { return serverProcess().has_value(); })) << limit;
    // Forty is more than the highest of the limits, so the player cannot keep all of these peers
    // at once.
    const auto peers = silentPeers(socketPath(), 40);
    // Commands still come through: a newcomer takes the place of a silent
    // peer, and the player's writes find the descriptors they need.
    for (int i = 0; i < 3; ++i) {
      const Run handed = run({"vesk://next"});
      EXPECT_EQ(handed.exitCode, 0) << limit << ": " << handed.err.toStdString();
    }
    if (limit == 16) {
      // Once the thread that drew the covers has ended, a new one (a cover
      // drawn for a change of track) would need a descriptor.
      EXPECT_TRUE(
          waitFor([&] { return threadCount(player.processId()) == 1; }, std::chrono::seconds(90)));
      // The title is taken anew because the earlier commands have moved the player on; only the
      // change matters, not which track follows.
      const QString before = state()["title"].toString();
      EXPECT_EQ(run({"vesk://next"}).exitCode, 0);
      EXPECT_TRUE(waitFor([&] { return state()["title"].toString() != before; }));
    }
    EXPECT_EQ(player.state(), QProcess::Running) << limit;
    stop(player);
    EXPECT_EQ(player.exitStatus(), QProcess::NormalExit) << limit;
  }
}

TEST_F(PlayerProgramTest, FilesItCannotWriteFailTheCommandAndAreToldOnce) {
  QProcess& player = startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  // The kernel's limit on the size of the files it writes, set from here:
  // every write of the player's fails half-way, as on a full disk.
  const auto limitFiles = [&](rlim_t bytes) {
    // The hard limit stays infinite, so that the soft one can be lifted again later on.
    const rlimit limit{bytes, RLIM_INFINITY};
    return ::prlimit(pid_t(player.processId()), RLIMIT_FSIZE, &limit, nullptr) == 0;
  };
  // Even the shortest record, {"playing":false}, has 17 bytes and does not fit into 16.
  ASSERT_TRUE(limitFiles(16));
  for (int i = 0; i < 3; ++i) {
    const Run failed = run({"vesk://next"});
    // The failure concerns the files alone: the player has still moved one track on, which the
    // count of steps below relies on.
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.startsWith("vesk-player: done, but not written for the widget: "))
        << failed.err.toStdString();
    EXPECT_TRUE(failed.err.contains("File too large")) << failed.err.toStdString();
  }
  QThread::msleep(1000);  // four rewrites a second, all failing
  ASSERT_TRUE(limitFiles(RLIM_INFINITY));
  EXPECT_EQ(run({"vesk://next"}).exitCode, 0);
  // Three commands that could not be written and this one make four steps, which lead back to the
  // first of the four tracks.
  EXPECT_EQ(state()["title"].toString(), "Morning Tram") << "four steps on, round the playlist";

  stop(player);
  const QString log = QString::fromUtf8(player.readAllStandardError());
  EXPECT_EQ(log.count("vesk-player: cannot write playbackimage.dat: File too large\n"), 1)
      << log.toStdString();
  EXPECT_EQ(log.count("vesk-player: cannot write playbackstate-last.dat: File too large\n"), 1)
      << log.toStdString();
  // Two lines for the two errors, and a third for the moment when writing works again.
  EXPECT_EQ(log.count('\n'), 3) << log.toStdString();
}

TEST_F(PlayerProgramTest, AStoppedPlayerGetsTheCommandButCannotAnswerInTime) {
  QProcess& player = startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  const pid_t pid = pid_t(player.processId());
  // The kernel still takes connections and data for a stopped process that listens, so the handler
  // can send its line but gets no reply.
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  const Run sent = run({"vesk://next"});
  // Resumed before anything is checked, so that the player is able to go on whatever the results
  // are.
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  // A code of its own, apart from 1 for a command that failed and 2 for a bad command line.
  EXPECT_EQ(sent.exitCode, 3);
  EXPECT_EQ(sent.err, "vesk-player: sent, no answer in time: it may still be carried out\n");
  // Resumed, it carries the command out after all.
  EXPECT_TRUE(waitFor([&] { return state()["title"].toString().startsWith("An Unreasonably"); }));
}

TEST_F(PlayerProgramTest, APlayerWhoseRuntimeDirectoryIsMadeAnewStopsAndLeavesItToTheNext) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  QProcess& orphan = startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  // A logout and a login with the player left over: the runtime directory
  // goes, and an empty one of the same name comes.
  ASSERT_TRUE(QDir(runtime()).removeRecursively());
  // The mode of a new folder depends on the umask, so 0700 is set explicitly next; a player
  // refuses a directory that is open to others.
  ASSERT_TRUE(QDir().mkdir(runtime()));
  ASSERT_TRUE(
      QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // Nothing is sent to the orphan: it has to notice the change by itself within this time.
  EXPECT_TRUE(orphan.waitForFinished(2500)) << "the orphan still runs";
  EXPECT_EQ(orphan.exitCode(), 1);
  EXPECT_TRUE(orphan.readAllStandardError().contains("is gone or another player's"));
  EXPECT_FALSE(QFile::exists(container())) << "the orphan wrote into the new directory";

  // The next command starts the one player that writes there.
  EXPECT_EQ(run({"vesk://next"}).exitCode, 0);
  const auto pid = serverProcess();
  ASSERT_TRUE(pid);
  // Ten looks over about a second. The new player stands on the second track, so a record from
  // another player still on the first would show up here.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(state()["title"].toString().startsWith("An Unreasonably"));
    QThread::msleep(100);
  }
  ASSERT_EQ(::kill(*pid, SIGTERM), 0);
  EXPECT_TRUE(waitFor([&] { return ::waitpid(*pid, nullptr, WNOHANG) == *pid; }));
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST_F(PlayerProgramTest, TwoPlayersNeverShareTheContainerOfANewRuntimeDirectory) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  QProcess& orphan = startPlayer();
  ASSERT_TRUE(waitFor([&] { return state().contains("title"); }));
  ASSERT_TRUE(QDir(runtime()).removeRecursively());
  ASSERT_TRUE(QDir().mkdir(runtime()));
  ASSERT_TRUE(
      QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // At once, before the orphan's next look: a new player takes the place.
  EXPECT_EQ(run({"vesk://next"}).exitCode, 0);
  // By now the new player's files are in the container, so the clean-up that an orderly stop does
  // must not happen here.
  EXPECT_TRUE(orphan.waitForFinished(2500)) << "the orphan still runs";
  EXPECT_TRUE(QFile::exists(file("playbackstate.dat"))) << "the orphan removed the new files";
  // Asked for only after the orphan's end, so that the process found is the new player.
  const auto pid = serverProcess();
  ASSERT_TRUE(pid);
  ASSERT_EQ(::kill(*pid, SIGTERM), 0);
  EXPECT_TRUE(waitFor([&] { return ::waitpid(*pid, nullptr, WNOHANG) == *pid; }));
  ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
