/*
 * Gives each test a desktop session of its own and runs the real programs in it. SetUp lays out
 * the folders under one temporary root and starts a bus, whose address environment() then passes
 * to every program started. Programs that stay up go through startProcess and are held in
 * processes_ until TearDown; those that end by themselves go through run. Tests act on the bridge
 * through players on the bus or through opened URLs, and see the result in the state file it
 * writes. No event loop runs meanwhile: waitFor polls, and a process's output arrives only while
 * waitForReadyRead is called.
 */
#include "BridgeFixture.h"

#include <QCoreApplication>
#include <QtEndian>

#include "ScriptedPlayer.h"

namespace bridge {

namespace {

// True only if every byte was taken; a failed write gives -1, which never equals the size.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// A four-letter id, the length in little-endian order, then the data. Odd data gets a zero byte so
// that the next chunk starts at an even offset; `data` is a copy, so the caller's bytes stay as
// they are.
QByteArray riffChunk(const char* id, QByteArray data) {
  if (data.size() % 2) data += '\0';
  QByteArray size(4, '\0');
  qToLittleEndian<quint32>(quint32(data.size()), size.data());
  return QByteArray(id, 4) + size + data;
}

// A silent 8 kHz mono WAV whose INFO list carries the tags, which mpv reads
// as title, artist and album.
QByteArray silentWave(const BridgeFixture::Track& track) {
  const quint32 rate = 8000;
  // The fields sit at fixed offsets: format, channels, sample rate, bytes per second, bytes per
  // sample frame and bits per sample. One channel of 16 bits takes 2 bytes a sample, so a second
  // takes 8000 × 2 = 16000.
  QByteArray format(16, '\0');
  qToLittleEndian<quint16>(1, format.data());  // PCM
  qToLittleEndian<quint16>(1, format.data() + 2);
  qToLittleEndian<quint32>(rate, format.data() + 4);
  qToLittleEndian<quint32>(rate * 2, format.data() + 8);
  qToLittleEndian<quint16>(2, format.data() + 12);
  qToLittleEndian<quint16>(16, format.data() + 14);
  // INFO strings end with a zero byte, which is added here because toUtf8() does not count one in
  // its size.
  const QByteArray info = "INFO" + riffChunk("INAM", track.title.toUtf8() + '\0') +
                          riffChunk("IART", track.artist.toUtf8() + '\0') +
                          riffChunk("IPRD", track.album.toUtf8() + '\0');
  // Zero is silence in signed 16-bit samples. A track of 30 seconds comes to 16000 × 30 = 480000
  // bytes.
  const QByteArray body = "WAVE" + riffChunk("fmt ", format) + riffChunk("LIST", info) +
                          riffChunk("data", QByteArray(int(rate) * 2 * track.seconds, '\0'));
  return riffChunk("RIFF", body);
}

}  // namespace

// A failed ASSERT leaves at once, perhaps before there is a bus, and the test's body is then
// skipped; TearDown still runs and has to cope with what was set up so far.
void BridgeFixture::SetUp() {
  ASSERT_TRUE(root_.isValid());
  for (const char* sub :
       {"runtime", "xdg/data/applications", "xdg/config", "xdg/system-data", "xdg/system-config"}) {
    ASSERT_TRUE(QDir(root_.path()).mkpath(sub));
  }
  // A runtime directory must belong to its user alone, with mode 0700; programs may refuse one
  // that is open to others.
  ASSERT_TRUE(
      QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  QFile entry(VESK_MPRIS_DESKTOP_ENTRY);
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << VESK_MPRIS_DESKTOP_ENTRY;
  ASSERT_TRUE(writeFile(path("xdg/data/applications/vesk-mpris.desktop"), entry.readAll()));
  // What `xdg-mime default vesk-mpris.desktop x-scheme-handler/vesk` writes.
  ASSERT_TRUE(writeFile(path("xdg/config/mimeapps.list"),
                        "[Default Applications]\nx-scheme-handler/vesk=vesk-mpris.desktop\n"));

  bus_ = std::make_unique<QProcess>();
  // --nofork keeps the daemon a direct child, so that stop() reaches it, and --print-address=1
  // writes its address to standard output, from where it is read below.
  bus_->start("dbus-daemon",
              {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + path("bus")});
  ASSERT_TRUE(bus_->waitForStarted()) << "dbus-daemon";
  // Waits for a whole line, as part of an address would be useless to every program started later.
  ASSERT_TRUE(waitFor([&] {
    bus_->waitForReadyRead(50);
    return bus_->canReadLine();
  })) << bus_->readAllStandardError().toStdString();
  busAddress_ = QString::fromUtf8(bus_->readLine()).trimmed();
}

// The last started goes first and the bus goes last, so programs can still take their leave on it.
// bus_ is null when SetUp failed early; a bus the test has already stopped is passed over by
// stop().
void BridgeFixture::TearDown() {
  while (!processes_.empty()) {
    stop(*processes_.back());
    processes_.pop_back();
  }
  if (bus_) stop(*bus_);
}

// Starts from the system's environment, so PATH still finds the programs, and replaces whatever
// would lead them to the user's real session, settings or home.
QProcessEnvironment BridgeFixture::environment() const {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", runtime());
  env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress_);
  env.insert("XDG_DATA_HOME", path("xdg/data"));
  env.insert("XDG_CONFIG_HOME", path("xdg/config"));
  // Nothing of the system's own applications or settings.
  env.insert("XDG_DATA_DIRS", path("xdg/system-data"));
  env.insert("XDG_CONFIG_DIRS", path("xdg/system-config"));
  env.insert("HOME", root_.path());
  return env;
}

QProcess& BridgeFixture::startProcess(const QString& program, const QStringList& arguments,
                                      const QProcessEnvironment& extra) {
  // Held by pointer, so the reference returned stays good when the vector grows.
  processes_.push_back(std::make_unique<QProcess>());
  QProcess& process = *processes_.back();
  auto env = environment();
  // Inserted last, so a caller's variable wins over the fixture's own.
  env.insert(extra);
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForStarted()) << program.toStdString();
  return process;
}

QProcess& BridgeFixture::startBridge(const QStringList& arguments) {
  QProcess& bridge = startProcess(VESK_MPRIS_PROGRAM, arguments);
  EXPECT_TRUE(waitFor([&] { return QFile::exists(container() + "/playbackstate.dat"); }))
      << bridge.readAllStandardError().toStdString();
  return bridge;
}

// Returns once mpv has started, which is before it need be on the bus, so a test has to wait for
// what it expects, for instance with shows().
QProcess& BridgeFixture::startMpv(const std::vector<Track>& tracks, const QByteArray& cover) {
  // Numbered folders, music1, music2 and so on, keep one player's cover.jpg from being taken for
  // another's.
  const QString folder = path("music" + QString::number(++folders_));
  EXPECT_TRUE(QDir().mkpath(folder));
  if (!cover.isEmpty()) {
    EXPECT_TRUE(writeFile(folder + "/cover.jpg", cover));
  }
  // The MPRIS plugin is named outright because --no-config keeps mpv from loading scripts out of
  // its configuration.
  QStringList arguments = {"--no-config",   "--script=/usr/lib/mpv-mpris/mpris.so",
                           "--ao=null",     "--vo=null",
                           "--no-terminal", "--hr-seek=yes"};
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const QString file = folder + "/track" + QString::number(i + 1) + ".wav";
    EXPECT_TRUE(writeFile(file, silentWave(tracks[i])));
    arguments << file;
  }
  return startProcess("mpv", arguments);
}

QProcess& BridgeFixture::startScriptedPlayer() {
  QProcessEnvironment extra;
  extra.insert(ScriptedPlayer::kVariable, "1");
  // The player is this very test program, started again with a filter that leaves one test; the
  // variable tells that run to serve.
  QProcess& player = startProcess(QCoreApplication::applicationFilePath(),
                                  {"--gtest_filter=ScriptedPlayer.Serve"}, extra);
  EXPECT_TRUE(waitFor([&] {
    player.waitForReadyRead(50);
    return player.readAllStandardOutput().contains("ready");
  })) << player.readAllStandardError().toStdString();
  return player;
}

QProcess& BridgeFixture::startTestPlayer(const QStringList& arguments) {
  // Debian's python, where python3-dbus is: not whichever python3 is first on PATH.
  QProcess& player = startProcess("/usr/bin/python3",
                                  QStringList{QStringLiteral(VESK_MPRIS_TEST_PLAYER)} + arguments);
  EXPECT_TRUE(awaitOutput(player, "ready", std::chrono::seconds(20)))
      << player.readAllStandardError().toStdString()
      << "(python3-dbus, from scripts/packages.txt, must be installed)";
  return player;
}

// Gathers the output over several reads, so a word split between two of them is still found. What
// it reads is used up: a later call sees only newer output.
bool BridgeFixture::awaitOutput(QProcess& process, const QByteArray& word,
                                std::chrono::milliseconds timeout) {
  QByteArray heard;
  return waitFor(
      [&] {
        process.waitForReadyRead(50);
        heard += process.readAllStandardOutput();
        return heard.contains(word);
      },
      timeout);
}

// The line must not be empty, since the player takes an empty one for the end of its input and
// never answers "done".
void BridgeFixture::say(QProcess& player, const QString& line) {
  player.write((line + '\n').toUtf8());
  EXPECT_TRUE(player.waitForBytesWritten(5000));
  QByteArray heard;
  EXPECT_TRUE(waitFor(
      [&] {
        player.waitForReadyRead(50);
        heard += player.readAllStandardOutput();
        return heard.contains("done");
      },
      std::chrono::seconds(30)))
      << line.left(80).toStdString();
}

BridgeFixture::Run BridgeFixture::run(const QString& program, const QStringList& arguments,
                                      int timeoutMs) const {
  QProcess process;
  process.setProcessEnvironment(environment());
  process.start(program, arguments);
  const bool finished = process.waitForFinished(timeoutMs);
  EXPECT_TRUE(finished) << program.toStdString() << ' ' << arguments.join(' ').toStdString();
  if (!finished) {
    process.kill();
    process.waitForFinished();
  }
  // A program that was killed or crashed has no exit code of its own and gets -1, which no normal
  // exit gives.
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

// Drops the exit code, so a failure shows only as output other than the expected.
QString BridgeFixture::playerctl(const QString& player, const QStringList& arguments) const {
  return run("playerctl", QStringList{"--player", player} + arguments).out.trimmed();
}

void BridgeFixture::open(const QString& url) {
  // GIO's own tool opens the URL with the default handler of its scheme, as
  // the widget's workspace does, and returns once the handler has started.
  const Run opened = run("gio", {"open", url});
  // A failed ASSERT leaves only this method; the test that called it goes on.
  ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();
}

// A missing file and an empty one look the same: both give no bytes.
QByteArray BridgeFixture::bytes(const char* name) const {
  QFile in(container() + "/" + name);
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QJsonObject BridgeFixture::state() const {
  return QJsonDocument::fromJson(bytes("playbackstate.dat")).object();
}

// Title and playing come from one read of the file, so they belong to the same record.
bool BridgeFixture::shows(const QString& title, bool playing) const {
  return waitFor([&] {
    const QJsonObject now = state();
    return now.value("title").toString() == title && now.value("playing").toBool() == playing;
  });
}

// Asks with SIGTERM first, so the program can tidy up, and kills it only after five seconds.
void BridgeFixture::stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

// The condition is tested before the deadline, so it is tried at least once, and once more after
// the last sleep.
bool BridgeFixture::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace bridge
