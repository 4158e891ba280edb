#include "bridge/SignalIntake.h"

#include <dbus/dbus.h>

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <climits>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/SignalReading.h"

namespace bridge {

namespace {

using Clock = std::chrono::steady_clock;

// A unique name as the bus gives it (":1.42"): safe inside a match rule.
bool isUniqueName(const QString& name) {
  if (!name.startsWith(':') || name.size() > 255) return false;
  for (const QChar c : name) {
    const bool alphanumeric =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alphanumeric && c != ':' && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// Every signal of one sender at the players' path.
std::string ruleFor(const std::string& sender) {
  return "type='signal',sender='" + sender + "',path='" + kMprisObjectPath + "'";
}

}  // namespace

struct SignalIntake::Inbox {
  struct Sender {
    bool quiet = false;  // not listened to for now: its signals are dropped
    Clock::time_point windowStart;
    int count = 0;
    long bytes = 0;
    std::optional<PlayerChanges> waiting;
  };
  std::mutex mutex;
  std::map<std::string, Sender, std::less<>> senders;  // those listened to, by unique name
  std::size_t waitingSenders = 0;                      // of them, those with changes waiting
  std::vector<std::string> toQuiet;                    // quieted by the filter, for the main thread
  // Set while a hand-over is asked for and has not yet taken what waits.
  bool handOverAsked = false;
  // Asks the main thread for a hand-over.
  std::function<void()> askHandOver;
  // Once the intake has gone, the filter lets every message pass untouched.
  bool closed = false;
};

namespace {

// How much a signal weighs: the bytes of its arrays, the bulk of any large
// one. libdbus deprecates the call for telling bytes rather than elements,
// which is what is wanted here, and it is the one that does not walk them.
long weightOf(DBusMessage* message) {
  long bytes = 0;
  DBusMessageIter iter;
  if (!dbus_message_iter_init(message, &iter)) return 0;
  do {
    if (dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
      bytes += dbus_message_iter_get_array_len(&iter);
#pragma GCC diagnostic pop
    }
  } while (dbus_message_iter_next(&iter));
  return bytes;
}

DBusHandlerResult filterSignal(DBusConnection* connection, DBusMessage* message, void* data) {
  // Qt and any other filter see every message too.
  constexpr DBusHandlerResult kPassOn = DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  const char* sender = dbus_message_get_sender(message);
  if (!sender || dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL) return kPassOn;
  auto& inbox = **static_cast<std::shared_ptr<SignalIntake::Inbox>*>(data);
  {
    const std::lock_guard lock(inbox.mutex);
    if (inbox.closed) return kPassOn;
    const auto found = inbox.senders.find(std::string_view(sender));
    if (found == inbox.senders.end() || found->second.quiet) return kPassOn;
    auto& counted = found->second;
    const auto now = Clock::now();
    if (now - counted.windowStart >= SignalIntake::kWindow) {
      counted.windowStart = now;
      counted.count = 0;
      counted.bytes = 0;
    }
    counted.bytes += weightOf(message);
    if (++counted.count > SignalIntake::kMaxSignals || counted.bytes > SignalIntake::kMaxBytes) {
      counted.quiet = true;
      // Asked of the bus at once, from here: every moment of delay is a
      // flood the bus queues for the bridge. Without an error to fill in,
      // libdbus only sends the call.
      dbus_bus_remove_match(connection, ruleFor(sender).c_str(), nullptr);
      inbox.toQuiet.push_back(sender);
      if (!inbox.handOverAsked) {
        inbox.handOverAsked = true;
        inbox.askHandOver();
      }
      return kPassOn;
    }
  }
  // Read outside the lock: the main thread never waits for a large one.
  auto changes = readPlayerSignal(message);
  if (!changes) return kPassOn;
  const std::lock_guard lock(inbox.mutex);
  const auto found = inbox.senders.find(std::string_view(sender));
  if (inbox.closed || found == inbox.senders.end() || found->second.quiet) return kPassOn;
  auto& waiting = found->second.waiting;
  if (waiting) {
    waiting->merge(std::move(*changes));
  } else {
    if (inbox.waitingSenders >= SignalIntake::kMaxWaitingSenders) return kPassOn;
    ++inbox.waitingSenders;
    waiting = std::move(*changes);
  }
  if (!inbox.handOverAsked) {
    inbox.handOverAsked = true;
    inbox.askHandOver();
  }
  return kPassOn;
}

void freeInbox(void* data) {
  delete static_cast<std::shared_ptr<SignalIntake::Inbox>*>(data);
}

// libdbus stops reading a connection whose received messages still alive
// pass a size (63 MiB), and reads again once they are freed, from the thread
// that frees the last of them. Qt 6.4 can turn its read watch back on only
// from its own D-Bus thread, so a message freed on the main thread then
// leaves the bus unread for good, and the bus daemon holds everything sent
// meanwhile. Without the limit the watch is never turned off; what the
// bridge keeps is bounded by its own intake instead.
void readWithoutPause(DBusConnection* connection) {
  dbus_connection_set_max_received_size(connection, LONG_MAX);
  dbus_connection_set_max_received_unix_fds(connection, LONG_MAX);
}

}  // namespace

SignalIntake::SignalIntake(QDBusConnection bus, Deliver deliver, Quieted quieted)
    : bus_(std::move(bus)),
      deliver_(std::move(deliver)),
      quieted_(std::move(quieted)),
      inbox_(std::make_shared<Inbox>()) {
  spacing_.setSingleShot(true);
  connect(&spacing_, &QTimer::timeout, this, [this] { handOver(); });
}

SignalIntake::~SignalIntake() {
  // The filter stays with the connection, which frees the inbox it holds
  // when it goes: libdbus frees a removed filter's data at once, while a
  // dispatch on the bus thread may still be using it.
  const std::lock_guard lock(inbox_->mutex);
  inbox_->closed = true;
  inbox_->senders.clear();
}

std::string SignalIntake::start() {
  auto* connection = static_cast<DBusConnection*>(bus_.internalPointer());
  if (!connection) return "no connection to the bus";
  readWithoutPause(connection);
  {
    const std::lock_guard lock(inbox_->mutex);
    // Queued to this object's thread, and called only while it is there.
    inbox_->askHandOver = [this] {
      QMetaObject::invokeMethod(
          this, [this] { handOverSoon(); }, Qt::QueuedConnection);
    };
  }
  auto* shared = new std::shared_ptr<Inbox>(inbox_);
  if (!dbus_connection_add_filter(connection, filterSignal, shared, freeInbox)) {
    delete shared;
    return "out of memory";
  }
  return {};
}

void SignalIntake::listen(const QString& sender) {
  if (!isUniqueName(sender)) return;
  {
    const std::lock_guard lock(inbox_->mutex);
    if (!inbox_->senders.try_emplace(sender.toStdString()).second) return;
  }
  askBus("AddMatch", sender);
}

void SignalIntake::forget(const QString& sender) {
  bool wasQuiet = false;
  {
    const std::lock_guard lock(inbox_->mutex);
    const auto found = inbox_->senders.find(sender.toStdString());
    if (found == inbox_->senders.end()) return;
    wasQuiet = found->second.quiet;
    inbox_->senders.erase(found);
  }
  if (!wasQuiet) askBus("RemoveMatch", sender);
}

void SignalIntake::askBus(const char* method, const QString& sender) {
  auto call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QString::fromLatin1(method));
  call << QString::fromStdString(ruleFor(sender.toStdString()));
  // Sent in order with every call after it; the answer changes nothing.
  bus_.asyncCall(call);
}

void SignalIntake::handOverSoon() {
  if (spacing_.isActive()) return;
  const auto since = Clock::now() - lastHandOver_;
  if (since >= kSpacing) {
    handOver();
  } else {
    spacing_.start(std::chrono::ceil<std::chrono::milliseconds>(kSpacing - since));
  }
}

void SignalIntake::handOver() {
  lastHandOver_ = Clock::now();
  std::vector<std::pair<QString, PlayerChanges>> taken;
  std::vector<std::string> toQuiet;
  {
    const std::lock_guard lock(inbox_->mutex);
    for (auto& [sender, state] : inbox_->senders) {
      if (state.waiting) {
        taken.emplace_back(QString::fromStdString(sender), std::move(*state.waiting));
        state.waiting.reset();
      }
    }
    inbox_->waitingSenders = 0;
    toQuiet.swap(inbox_->toQuiet);
    inbox_->handOverAsked = false;
  }
  for (const std::string& name : toQuiet) {
    const QString sender = QString::fromStdString(name);
    QTimer::singleShot(kQuietTime, this, [this, sender] { resume(sender); });
    quieted_(sender, false);
  }
  for (auto& [sender, changes] : taken) deliver_(sender, std::move(changes));
}

void SignalIntake::resume(const QString& sender) {
  {
    const std::lock_guard lock(inbox_->mutex);
    const auto found = inbox_->senders.find(sender.toStdString());
    if (found == inbox_->senders.end() || !found->second.quiet) return;
    found->second = Inbox::Sender();
  }
  askBus("AddMatch", sender);
  quieted_(sender, true);
}

}  // namespace bridge
