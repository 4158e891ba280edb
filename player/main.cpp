// vesk-player: the reference player of the vesk protocol, and the desktop's
// handler of its vesk:// URLs.

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "platform/foundation/SignalNotifier.h"
#include "player/Handoff.h"
#include "player/Options.h"
#include "player/Player.h"
#include "player/Playlist.h"
#include "protocol/CommandServer.h"
#include "protocol/CommandSocket.h"
#include "protocol/ContainerWriter.h"
#include "protocol/DescriptorBudget.h"
#include "protocol/RuntimeDirectory.h"

namespace player {
namespace {

constexpr char kProgram[] = "vesk-player";
constexpr int kDescriptorsToStart = 12;

void report(const std::string& message) {
  std::cerr << kProgram << ": " << message << std::endl;
}

std::string executablePath() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, std::size_t(length)) : std::string(kProgram);
}

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int play(int argc, char** argv, const Options& options, const std::string& socketPath) {
  // Its standard error may be a pipe whose reader is long gone: a report
  // must not end the player.
  ::signal(SIGPIPE, SIG_IGN);
  // Past a file-size limit a write is to fail, as on a full disk, and be
  // told to the handler, not end the player.
  ::signal(SIGXFSZ, SIG_IGN);
  // What it needs before it takes a client: Qt's main loop and the one
  // thread that draws the artwork (a descriptor each, or GLib ends the
  // process), its socket, its lock, the signal pipe and a write's few.
  if (!protocol::descriptorsAvailable(kDescriptorsToStart)) {
    report("too few file descriptors are left to start (" + std::to_string(kDescriptorsToStart) +
           " needed); raise the limit (ulimit -n)");
    return 1;
  }
  // Qt draws the covers on its pool's threads, a piece each: one thread is
  // enough, which makes the descriptors needed the same on any machine, and
  // it ends once they are drawn, which gives its descriptor back.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  QThreadPool::globalInstance()->setExpiryTimeout(0);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(kProgram);
  auto writer = protocol::ContainerWriter::make(VESK_APP_GROUP);
  if (!writer) {
    report(writer.error());
    return 1;
  }
  Player player(Playback(options.idle ? std::vector<Track>{} : builtInPlaylist(), steadySeconds,
                         !options.paused),
                std::move(*writer), report);
  auto server = protocol::CommandServer::listen(
      socketPath, [&player](std::string_view url) { return player.handleCommandURL(url); }, report);
  if (!server) {
    report(server.error());
    return 1;
  }
  // An orderly end removes the files and the socket: a player that has gone
  // shows nothing.
  const foundation::SignalNotifier quitSignals({SIGINT, SIGTERM, SIGHUP},
                                               [](int) { QCoreApplication::quit(); });
  protocol::CommandServer& commands = **server;
  player.guardWrites(
      [&commands] { return commands.holdsItsPlace(); },
      [&commands] {
        report(commands.path() + " is gone or another player's: this one stops, touching nothing");
        QCoreApplication::exit(1);
      });
  player.start();
  const int status = QCoreApplication::exec();
  player.stop();
  return status;
}

}  // namespace
}  // namespace player

int main(int argc, char** argv) {
  using player::Options;
  const player::ParsedOptions parsed =
      player::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::cerr << player::kProgram << ": " << parsed.error << '\n' << player::usageText();
    return 2;
  }
  const Options& options = *parsed.options;
  if (options.action == Options::Action::Help) {
    std::cout << player::usageText();
    return 0;
  }
  if (options.action == Options::Action::Version) {
    std::cout << player::kProgram << ' ' << VESK_PLAYER_VERSION << '\n';
    return 0;
  }
  const auto runtime = protocol::privateRuntimeDirectory();
  if (!runtime) {
    player::report(runtime.error());
    return 1;
  }
  const std::string socketPath = protocol::commandSocketPath(*runtime, player::kProgram);
  if (options.action == Options::Action::Deliver) {
    return player::Handoff{socketPath, player::executablePath(),
                           *runtime + "/" + player::kProgram + ".log", VESK_APP_GROUP}
        .deliver(*options.url);
  }
  return player::play(argc, argv, options, socketPath);
}
