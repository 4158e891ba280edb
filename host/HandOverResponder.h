#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "host/HandOverReply.h"
#include "host/HostOptions.h"
#include "host/SingleInstance.h"
#include "host/WidgetHost.h"
#include "host/WindowLook.h"

namespace host {

// The running widget's side of a hand-over: applies what a later
// vesk-today's command line can change in a running widget (--above,
// --width, --appearance), asks the window to the front, and once the window manager has
// had its say (the focus came, or the time ran out) answers what became of
// each option and where the window stands.
class HandOverResponder {
 public:
  // How long the window manager is given to raise and focus the window: the
  // answer goes as soon as it has, so only one that never does costs this.
  static constexpr int kSettleMilliseconds = 3000;

  // A look chosen is worn at once and kept, as at a start.
  HandOverResponder(WidgetHost& widgetHost, WindowLook& look, const LookSetting& keptLook)
      : host_(widgetHost), look_(look), keptLook_(keptLook) {}
  HandOverResponder(const HandOverResponder&) = delete;
  HandOverResponder& operator=(const HandOverResponder&) = delete;

  void respond(const std::vector<std::string>& arguments, SingleInstance::Answer answer);

 private:
  struct Waiting {
    HandOverReply reply;
    SingleInstance::Answer answer;
    QElapsedTimer since;
    QTimer looking;
  };

  void apply(const HostOptions& options, HandOverReply& reply);
  // True once the answer went.
  bool answerIfSettled(Waiting& waiting, bool timeIsUp);

  WidgetHost& host_;
  WindowLook& look_;
  const LookSetting& keptLook_;
  std::vector<std::unique_ptr<Waiting>> waiting_;
};

}  // namespace host
