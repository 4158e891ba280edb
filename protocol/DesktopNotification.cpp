#include "protocol/DesktopNotification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "protocol/DescriptorBudget.h"

namespace protocol {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
// Qt's loop, its D-Bus thread and the bus connection each need one; GLib
// ends the process when it cannot make its own.
constexpr int kDescriptorsNeeded = 8;

QString escapedMarkup(const QString& text) {
  QString escaped = text;
  escaped.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
  return escaped;
}

// Asks the server on `bus` to show the notification within `deadline`.
bool notifyOver(const QDBusConnection& bus, const DesktopNotification& notification,
                const QDeadlineTimer& deadline) {
  // A server that reads markup in the body would take a URL's "<b>" for
  // markup: asked first, and the body escaped for it.
  const QDBusMessage capabilities =
      bus.call(QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities"),
               QDBus::Block, int(deadline.remainingTime()));
  if (capabilities.type() != QDBusMessage::ReplyMessage || capabilities.arguments().isEmpty()) {
    return false;
  }
  const bool markup = capabilities.arguments().first().toStringList().contains("body-markup");
  const QString body = QString::fromStdString(notification.body);

  QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  QVariantMap hints;
  hints.insert("desktop-entry", QString::fromStdString(notification.desktopEntry));
  hints.insert("urgency", QVariant::fromValue(uchar(1)));  // normal
  notify << QString::fromStdString(notification.appName) << uint(0)
         << QString::fromStdString(notification.icon)
         << QString::fromStdString(notification.summary) << (markup ? escapedMarkup(body) : body)
         << QStringList() << hints << int(-1);
  const auto left = deadline.remainingTime();
  if (left <= 0) return false;
  const QDBusMessage reply = bus.call(notify, QDBus::Block, int(left));
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool postDesktopNotification(const DesktopNotification& notification,
                             std::chrono::milliseconds patience) {
  if (!descriptorsAvailable(kDescriptorsNeeded)) return false;
  static int argc = 1;
  static char name[] = "vesk";
  static char* argv[] = {name, nullptr};
  std::optional<QCoreApplication> application;
  if (!QCoreApplication::instance()) application.emplace(argc, argv);

  // A connection of its own, closed before the application it may have made
  // goes: Qt's bus thread would otherwise still read what the bus sends while
  // the process ends.
  const QString connectionName = QStringLiteral("vesk-notification");
  bool posted = false;
  {
    const QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
    if (bus.isConnected()) posted = notifyOver(bus, notification, QDeadlineTimer(patience));
  }
  QDBusConnection::disconnectFromBus(connectionName);
  return posted;
}

}  // namespace protocol
