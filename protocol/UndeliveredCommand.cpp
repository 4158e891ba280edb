#include "protocol/UndeliveredCommand.h"

#include <cctype>
#include <chrono>
#include <iostream>

#include "protocol/CommandClient.h"
#include "protocol/Contract.h"
#include "protocol/DesktopNotification.h"
#include "protocol/NoticeThrottle.h"
#include "protocol/RuntimeDirectory.h"

namespace protocol {

namespace {

// A handler waits this long for the notification service, which the bus may
// have to start first; the widget starts the next handler after a second.
constexpr auto kNotificationPatience = std::chrono::milliseconds(2000);
constexpr char kThrottleFile[] = "vesk-notices";

// What the user pressed, in the words of the widget's controls; by the
// command word alone, since a refused URL may be no command at all.
std::string commandName(std::string_view url) {
  const auto start = url.find("://");
  std::string_view word = start == std::string_view::npos ? url : url.substr(start + 3);
  word = word.substr(0, word.find(kSeekSeparator));
  if (word == kPreviousCommand) return "\u201cPrevious\u201d";
  if (word == kTogglePlayCommand) return "\u201cPlay or pause\u201d";
  if (word == kNextCommand) return "\u201cNext\u201d";
  if (word == kSeekCommand) return "The seek";
  return "The command";
}

}  // namespace

int reportUndeliveredCommand(const std::string& program, std::string_view url,
                             const std::string& reason, int status) {
  std::cerr << program << ": " << reason << std::endl;
  const auto runtime = privateRuntimeDirectory();
  if (!runtime) return status;  // nowhere safe to remember what was told
  if (!NoticeThrottle(*runtime, kThrottleFile).admit(program + "\n" + reason)) return status;
  DesktopNotification notification;
  notification.appName = program;
  notification.desktopEntry = program;
  notification.icon = "vesk-today";
  notification.summary =
      commandName(url) +
      (status == kExitUnanswered ? " may not have been carried out" : " was not carried out");
  notification.body = reason;
  if (!notification.body.empty()) {
    notification.body[0] = char(std::toupper(static_cast<unsigned char>(notification.body[0])));
  }
  postDesktopNotification(notification, kNotificationPatience);
  return status;
}

}  // namespace protocol
