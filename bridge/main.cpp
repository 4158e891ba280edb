// vesk-mpris: shows the MPRIS player of the session bus to vesk-today, and is
// the desktop's handler of the widget's vesk:// URLs for it.

#include <malloc.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "bridge/Bridge.h"
#include "bridge/BridgeCommand.h"
#include "bridge/Options.h"
#include "platform/foundation/SignalNotifier.h"
#include "protocol/AbandonedState.h"
#include "protocol/CommandClient.h"
#include "protocol/CommandServer.h"
#include "protocol/CommandSocket.h"
#include "protocol/ContainerWriter.h"
#include "protocol/RuntimeDirectory.h"
#include "protocol/UndeliveredCommand.h"

namespace bridge {
namespace {

constexpr char kProgram[] = "vesk-mpris";
// Well within the second the widget gives a handler.
constexpr auto kAnswerPatience = std::chrono::milliseconds(900);

void report(const std::string& message) {
  std::cerr << kProgram << ": " << message << std::endl;
}

int fail(const std::string& message) {
  report(message);
  return 1;
}

// The handler's side: hands the URL to the running bridge and exits.
int deliver(const std::string& socketPath, const std::string& url) {
  using Outcome = protocol::CommandDelivery::Outcome;
  // Said where a desktop user looks too, not only on standard error.
  const auto undelivered = [&url](const std::string& reason, int status = 1) {
    return protocol::reportUndeliveredCommand(kProgram, url, reason, status);
  };
  // A URL that is no command is refused here, whoever runs.
  const ParsedBridgeCommand parsed = parseBridgeCommandURL(url);
  if (!parsed.command) return undelivered(parsed.error);
  const auto delivery = protocol::sendCommandURL(socketPath, url, kAnswerPatience);
  switch (delivery.outcome) {
    case Outcome::Done:
      return 0;
    case Outcome::Refused:
      return undelivered(delivery.message);
    case Outcome::NoServer: {
      // A bridge follows a player it was started beside; one started for a
      // single command would have nothing to carry it to yet.
      protocol::pauseStateOfGonePlayer(socketPath, VESK_APP_GROUP);
      return undelivered("no vesk-mpris runs to take the command");
    }
    case Outcome::Unanswered:
      return undelivered(delivery.message, protocol::kExitUnanswered);
    case Outcome::Failed:
      break;
  }
  return undelivered("cannot hand the command to vesk-mpris: " + delivery.message);
}

int follow(int argc, char** argv, const BridgeOptions& options, const std::string& socketPath) {
  // Large buffers (artwork, a burst of bus messages) go back to the system
  // when freed, rather than staying in the heap once glibc's threshold has
  // risen, as the widget does.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Started from a desktop session, standard error may be gone: a report must
  // not end the bridge.
  ::signal(SIGPIPE, SIG_IGN);
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(kProgram);
  // An orderly end removes the files and the socket. Whichever thread takes
  // a signal (Qt's D-Bus thread too), the call comes on the main loop.
  const foundation::SignalNotifier quitSignals({SIGINT, SIGTERM, SIGHUP},
                                               [](int) { QCoreApplication::quit(); });
  auto writer = protocol::ContainerWriter::make(VESK_APP_GROUP);
  if (!writer) return fail(writer.error());
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return fail("no session bus: " + bus.lastError().message().toStdString());
  }
  Bridge bridge(bus, std::move(*writer), QString::fromStdString(options.player), report);
  auto server = protocol::CommandServer::listen(
      socketPath, [&bridge](std::string_view url) { return bridge.handleCommandURL(url); }, report);
  if (!server) return fail(server.error());
  // Nothing to follow without the bus: stop with a status that tells a
  // session manager to start the bridge again with the next bus.
  QObject::connect(&bridge, &Bridge::busLost, [] {
    report("the session bus has gone; stopping");
    QCoreApplication::exit(1);
  });
  if (!bridge.start()) return 1;
  const int status = QCoreApplication::exec();
  bridge.stop();
  return status;
}

}  // namespace
}  // namespace bridge

int main(int argc, char** argv) {
  using bridge::BridgeOptions;
  const bridge::ParsedBridgeOptions parsed =
      bridge::parseBridgeOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::cerr << bridge::kProgram << ": " << parsed.error << '\n' << bridge::bridgeUsageText();
    return 2;
  }
  const BridgeOptions& options = *parsed.options;
  if (options.action == BridgeOptions::Action::Help) {
    std::cout << bridge::bridgeUsageText();
    return 0;
  }
  if (options.action == BridgeOptions::Action::Version) {
    std::cout << bridge::kProgram << ' ' << VESK_MPRIS_VERSION << '\n';
    return 0;
  }
  const auto runtime = protocol::privateRuntimeDirectory();
  if (!runtime) return bridge::fail(runtime.error());
  const std::string socketPath = protocol::commandSocketPath(*runtime, bridge::kProgram);
  if (options.action == BridgeOptions::Action::Deliver) {
    return bridge::deliver(socketPath, *options.url);
  }
  return bridge::follow(argc, argv, options, socketPath);
}
