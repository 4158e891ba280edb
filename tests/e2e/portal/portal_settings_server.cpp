// Serves org.freedesktop.portal.Settings as org.freedesktop.portal.Desktop on
// the session bus, as a desktop's portal does, from settings given on the
// command line and changed through standard input:
//
//   portal_settings_server [--hold] NAMESPACE KEY TYPE VALUE ...
//   then, on standard input:  NAMESPACE KEY TYPE VALUE, or: answer
//
// TYPE is u (uint32) or b (boolean). Each such line changes the setting and
// emits SettingChanged. It prints "ready" once it owns the name; --hold
// keeps every answer back until the line "answer", as a portal starting up
// does.
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QList>
#include <QMap>
#include <QSocketNotifier>
#include <QVariantMap>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

using AllSettings = QMap<QString, QVariantMap>;
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

// For type b only "true" and "1" give true, so "b yes" is false. Every other type is read as
// uint32, and text that is no number gives 0.
QVariant typed(const QString& type, const QString& text) {
  if (type == "b") return QVariant(text == "true" || text == "1");
  return QVariant(text.toUInt());
}

// Both calls and changes meet in one settings map: set() writes it, handleMessage() answers from
// it. While hold_ is set, finished replies queue in held_ until answer() sends them.
class SettingsPortal : public QDBusVirtualObject {
 public:
  SettingsPortal(QDBusConnection bus, bool hold) : bus_(std::move(bus)), hold_(hold) {}

  // Releases the queued replies in the order of their calls. Each was built when its call came in,
  // so it carries the settings of that moment, not later changes. Calls after this are answered at
  // once.
  void answer() {
    hold_ = false;
    for (const QDBusMessage& reply : held_) bus_.send(reply);
    held_.clear();
  }

  void set(const QString& nameSpace, const QString& key, const QVariant& value, bool announce) {
    settings_[nameSpace][key] = value;
    if (!announce) return;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, "SettingChanged");
    // The value travels inside a QDBusVariant so that the signal's third argument has type v, as
    // clients expect, rather than a bare u or b.
    signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
    bus_.send(signal);
  }

  QString introspect(const QString&) const override {
    return "<interface name=\"org.freedesktop.portal.Settings\">"
           "<method name=\"ReadAll\"><arg type=\"as\" direction=\"in\"/>"
           "<arg type=\"a{sa{sv}}\" direction=\"out\"/></method>"
           "<method name=\"Read\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" "
           "direction=\"in\"/><arg type=\"v\" direction=\"out\"/></method>"
           "<signal name=\"SettingChanged\"><arg type=\"s\"/><arg type=\"s\"/>"
           "<arg type=\"v\"/></signal>"
           "<property name=\"version\" type=\"u\" access=\"read\"/></interface>";
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    if (message.interface() != kInterface) return false;
    QDBusMessage reply;
    if (message.member() == "ReadAll") {
      const QStringList wanted = message.arguments().value(0).toStringList();
      AllSettings answer;
      for (auto it = settings_.cbegin(); it != settings_.cend(); ++it) {
        // An empty list asks for every namespace. Names are compared whole, and unknown ones are
        // left out, so the answer may be an empty map.
        if (wanted.isEmpty() || wanted.contains(it.key())) answer[it.key()] = it.value();
      }
      reply = message.createReply(QVariant::fromValue(answer));
    } else if (message.member() == "Read") {
      // value() gives an empty map for an unknown namespace without adding it to settings_, as
      // operator[] would; the call then ends in NotFound.
      const QVariantMap& space = settings_.value(message.arguments().value(0).toString());
      const QString key = message.arguments().value(1).toString();
      reply = space.contains(key)
                  ? message.createReply(QVariant::fromValue(QDBusVariant(space.value(key))))
                  : message.createErrorReply("org.freedesktop.portal.Error.NotFound", key);
    } else {
      return false;
    }
    if (hold_) {
      message.setDelayedReply(true);
      held_.push_back(reply);
    } else {
      bus_.send(reply);
    }
    return true;
  }

 private:
  QDBusConnection bus_;
  bool hold_;
  QList<QDBusMessage> held_;
  AllSettings settings_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // QtDBus can marshal the nested map of a ReadAll reply only once its type is registered.
  qDBusRegisterMetaType<AllSettings>();
  QStringList arguments = app.arguments().mid(1);
  const bool hold = !arguments.isEmpty() && arguments.front() == "--hold";
  if (hold) arguments.removeFirst();
  QDBusConnection bus = QDBusConnection::sessionBus();
  SettingsPortal portal(bus, hold);
  // Takes whole groups of four: with five arguments, one setting is made and the fifth is ignored.
  for (int i = 0; i + 3 < arguments.size(); i += 4) {
    portal.set(arguments[i], arguments[i + 1], typed(arguments[i + 2], arguments[i + 3]), false);
  }
  // The object is registered before the name, so a client that sees the name appear finds the
  // object behind it, already filled with settings.
  if (!bus.registerVirtualObject(kPath, &portal) ||
      !bus.registerService("org.freedesktop.portal.Desktop")) {
    std::cerr << "portal_settings_server: cannot serve on the session bus\n";
    return 1;
  }
  // std::endl flushes, so a parent reading a pipe sees the line at once.
  std::cout << "ready" << std::endl;

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[512];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // End of input or a read error ends the server, so closing its standard input is enough to
    // stop it.
    if (got <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, std::size_t(got));
    // A read may end in mid-line: after "a b u 1\nans" the first line is carried out and "ans"
    // waits for the rest. Words are split at each single space, so a value cannot contain one;
    // lines of any other shape are ignored.
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const QStringList words = QString::fromStdString(pending.substr(0, end)).split(' ');
      pending.erase(0, end + 1);
      if (words.size() == 4) portal.set(words[0], words[1], typed(words[2], words[3]), true);
      if (words == QStringList{"answer"}) portal.answer();
    }
  });
  return QCoreApplication::exec();
}
