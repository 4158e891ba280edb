#pragma once

#include <chrono>
#include <string>

namespace protocol {

// A notification as org.freedesktop.Notifications shows it: who sends it,
// an icon name, a line, and the words below it (plain text here; escaped
// where the server reads markup).
struct DesktopNotification {
  std::string appName;
  std::string desktopEntry;  // the sender's desktop entry, without ".desktop"
  std::string icon;
  std::string summary;
  std::string body;
};

// Posts it on the session bus; false when no notification service took it
// within `patience` (none runs, none can be started, no bus). Makes a
// QCoreApplication of its own when the process has none, for a program
// (a handler) that otherwise needs no Qt loop.
bool postDesktopNotification(const DesktopNotification& notification,
                             std::chrono::milliseconds patience);

}  // namespace protocol
