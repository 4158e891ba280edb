#include "host/BridgeProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <ostream>

#include "platform/appkit/desktop/DefaultSchemeHandler.h"
#include "protocol/CommandSocket.h"
#include "protocol/Contract.h"
#include "protocol/RuntimeDirectory.h"
#include "protocol/UnixAddress.h"

namespace host {

BridgeProcess::BridgeProcess(std::ostream& err) : err_(err) {
  const auto runtime = protocol::privateRuntimeDirectory();
  // Without a runtime directory of the user's, neither side would use it.
  if (!runtime) return;
  for (const char* program : {"vesk-mpris", "vesk-player"}) {
    if (protocol::socketAnswers(protocol::commandSocketPath(*runtime, program))) return;
  }
  const auto handler = appkit::defaultSchemeHandler(protocol::kCommandScheme);
  if (!handler || handler->desktopId != kBridgeEntry) return;
  start(handler->executable);
}

void BridgeProcess::start(const std::string& program) {
  bridge_ = std::make_unique<QProcess>();
  bridge_->setProgram(QString::fromStdString(program));
  bridge_->setStandardInputFile(QProcess::nullDevice());
  bridge_->setStandardOutputFile(QProcess::nullDevice());
  // Its reports are the widget's: the session's log.
  bridge_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  const pid_t widget = ::getpid();
  bridge_->setChildProcessModifier([widget] {
    // Ended with the widget, even when the widget is killed; and at once if
    // the widget is gone already.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != widget) ::_exit(1);
  });
  bridge_->start();
  if (!bridge_->waitForStarted()) {
    err_ << "vesk-today: cannot start " << program
         << ", which handles vesk:// URLs: " << bridge_->errorString().toStdString() << std::endl;
    bridge_.reset();
  }
}

BridgeProcess::~BridgeProcess() {
  if (!bridge_ || bridge_->state() == QProcess::NotRunning) return;
  // It removes its files as it stops, so that no player is shown.
  bridge_->terminate();
  if (!bridge_->waitForFinished(3000)) {
    bridge_->kill();
    bridge_->waitForFinished(1000);
  }
}

}  // namespace host
