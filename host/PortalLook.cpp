/*
 * Reads the desktop's look over D-Bus and calls back only when the resulting Preference differs
 * from the one last told. The ReadAll reply and later SettingChanged signals both pass through
 * take(), which checks and stores raw values; preference() combines them and tell() compares the
 * outcome. The question is asynchronous, so the constructor returns with the defaults in force and
 * an event loop must run for an answer to arrive.
 */
#include "host/PortalLook.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace host {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kGnomeAccessibility = QStringLiteral("org.gnome.desktop.a11y.interface");
// A portal started on demand may take a while; nothing waits for it.
constexpr int kAnswerTimeoutMilliseconds = 10000;

// Portals wrap values in one variant more or less than the interface says.
QVariant unwrapped(QVariant value) {
  for (int depth = 0; depth < 4 && value.canConvert<QDBusVariant>() &&
                      value.metaType() == QMetaType::fromType<QDBusVariant>();
       ++depth) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

std::optional<unsigned> whole(const QVariant& value) {
  switch (value.metaType().id()) {
    // The type is checked first because toLongLong() would also convert strings, bools and
    // doubles. Numbers outside 0 to 65535 give none: -1 and 70000 are refused, 2 passes.
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::ULongLong:
    case QMetaType::LongLong: {
      bool ok = false;
      const qlonglong number = value.toLongLong(&ok);
      if (!ok || number < 0 || number > 0xFFFF) return std::nullopt;
      return static_cast<unsigned>(number);
    }
    default:
      return std::nullopt;
  }
}
}  // namespace

PortalLook::PortalLook(QDBusConnection bus, std::function<void(Preference)> changed)
    : bus_(std::move(bus)), changed_(std::move(changed)) {
  if (!bus_.isConnected()) return;
  // The service name makes the bus deliver only what its owner sends.
  // The slot's argument type is found by its name, which Qt knows only once
  // the type is registered; nothing else may have done so yet.
  qRegisterMetaType<QDBusVariant>();
  // Subscribed before asking, so that a change made while the answer is on its way is not missed.
  bus_.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
               SLOT(settingChanged(QString, QString, QDBusVariant)));
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "ReadAll");
  call << QStringList{kAppearance, kGnomeAccessibility};
  auto* watcher =
      new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerTimeoutMilliseconds), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    // Set ahead of the checks, so an error or a timeout counts as answered too and leaves the
    // stored values alone.
    answered_ = true;
    const QDBusMessage reply = w->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return;
    const QVariant all = reply.arguments().front();
    // Streaming out of a QDBusArgument needs the matching shape, here namespace to key to variant.
    if (!all.canConvert<QDBusArgument>() || reply.signature() != "a{sa{sv}}") return;
    const QDBusArgument map = all.value<QDBusArgument>();
    map.beginMap();
    while (!map.atEnd()) {
      QString nameSpace;
      QVariantMap settings;
      map.beginMapEntry();
      map >> nameSpace >> settings;
      map.endMapEntry();
      for (auto setting = settings.cbegin(); setting != settings.cend(); ++setting) {
        take(nameSpace, setting.key(), setting.value());
      }
    }
    map.endMap();
    // Told once after the whole map, so scheme and contrast arrive in one call.
    tell();
  });
}

PortalLook::Preference PortalLook::preference() const {
  Preference preference;
  // An empty optional also differs from 2, so unset, 0 and 1 all mean dark.
  preference.dark = colorScheme_ != 2u;
  // A contrast of 0 overrides GNOME's true; the fallback counts only while contrast_ is empty.
  preference.highContrast = contrast_ ? *contrast_ == 1u : gnomeHighContrast_.value_or(false);
  return preference;
}

void PortalLook::settingChanged(const QString& nameSpace, const QString& key,
                                const QDBusVariant& value) {
  if (take(nameSpace, key, value.variant())) tell();
}

// True means stored, not changed; a value of the wrong type leaves the earlier one in place.
bool PortalLook::take(const QString& nameSpace, const QString& key, const QVariant& value) {
  const QVariant plain = unwrapped(value);
  if (nameSpace == kAppearance && (key == "color-scheme" || key == "contrast")) {
    const auto number = whole(plain);
    if (!number) return false;
    (key == "color-scheme" ? colorScheme_ : contrast_) = *number;
    return true;
  }
  if (nameSpace == kGnomeAccessibility && key == "high-contrast") {
    if (plain.metaType() != QMetaType::fromType<bool>()) return false;
    gnomeHighContrast_ = plain.toBool();
    return true;
  }
  return false;
}

void PortalLook::tell() {
  const Preference now = preference();
  // told_ starts at the defaults, so a first answer of dark and normal contrast makes no call.
  if (now == told_) return;
  told_ = now;
  if (changed_) changed_(now);
}

}  // namespace host
