#include "bridge/SignalReading.h"

#include <QDBusObjectPath>
#include <QStringList>
#include <algorithm>
#include <cstring>

#include "bridge/ArtworkSource.h"
#include "bridge/TrackMetadata.h"

namespace bridge {

namespace {

constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
// As unwrapVariant: deeper wrapping is no player's.
constexpr int kMaxVariantDepth = 8;
// Entries of one map looked at; the rest of it is skipped.
constexpr int kMaxEntries = 256;
// A short word (PlaybackStatus) is never longer.
constexpr qsizetype kMaxWordLength = 64;

// Steps into any variants around the value at `iter`; false when too deep.
bool unwrapped(DBusMessageIter& iter) {
  for (int depth = 0; dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT; ++depth) {
    if (depth == kMaxVariantDepth) return false;
    DBusMessageIter inner;
    dbus_message_iter_recurse(&iter, &inner);
    iter = inner;
  }
  return true;
}

// A string's first `limit` characters at most; only as many bytes as can
// hold them are decoded.
QString textAt(DBusMessageIter& iter, qsizetype limit) {
  const char* bytes = nullptr;
  dbus_message_iter_get_basic(&iter, &bytes);
  const std::size_t length = std::strlen(bytes);
  const QString text =
      QString::fromUtf8(bytes, qsizetype(std::min<std::size_t>(length, std::size_t(limit) * 4)));
  return text.left(limit);
}

// The strings of an as (or an av of strings), up to kMaxArtists of them
// that are not empty.
QStringList textsAt(DBusMessageIter& iter) {
  QStringList texts;
  DBusMessageIter item;
  dbus_message_iter_recurse(&iter, &item);
  for (int seen = 0; seen < kMaxEntries && texts.size() < kMaxArtists; ++seen) {
    DBusMessageIter value = item;
    if (unwrapped(value) && dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_STRING) {
      QString text = textAt(value, kMaxTextLength + 1);
      if (!text.isEmpty()) texts << text;
    }
    if (!dbus_message_iter_next(&item)) break;
  }
  return texts;
}

// A basic value as the Qt type Qt's own demarshalling gives it; none for a
// container or a type the bridge never reads.
std::optional<QVariant> basicAt(DBusMessageIter& iter, qsizetype textLimit) {
  DBusBasicValue value{};
  const int type = dbus_message_iter_get_arg_type(&iter);
  switch (type) {
    case DBUS_TYPE_STRING:
      return QVariant(textAt(iter, textLimit));
    case DBUS_TYPE_OBJECT_PATH:
      dbus_message_iter_get_basic(&iter, &value);
      // Any path longer than trackFromMetadata takes is as good as none.
      if (std::strlen(value.str) > 4096) return std::nullopt;
      return QVariant::fromValue(QDBusObjectPath(QString::fromUtf8(value.str)));
    case DBUS_TYPE_BOOLEAN:
      dbus_message_iter_get_basic(&iter, &value);
      return QVariant(bool(value.bool_val));
    case DBUS_TYPE_BYTE:
      dbus_message_iter_get_basic(&iter, &value);
      return QVariant::fromValue(uchar(value.byt));
    case DBUS_TYPE_INT16:
      dbus_message_iter_get_basic(&iter, &value);
      return QVariant::fromValue(short(value.i16));
    case DBUS_TYPE_UINT16:
      dbus_message_iter_get_basic(&iter, &value);
      return QVariant::fromValue(ushort(value.u16));
    case DBUS_TYPE_INT32:
      dbus_message_iter_get_basic(&iter, &value);
      return QVariant(int(value.i32));
    case DBUS_TYPE_UINT32:
      dbus_message_iter_get_basic(&iter, &value);
      return QVariant(uint(value.u32));
    case DBUS_TYPE_INT64:
      dbus_message_iter_get_basic(&iter, &value);
      return QVariant(qlonglong(value.i64));
    case DBUS_TYPE_UINT64:
      dbus_message_iter_get_basic(&iter, &value);
      return QVariant(qulonglong(value.u64));
    case DBUS_TYPE_DOUBLE:
      dbus_message_iter_get_basic(&iter, &value);
      return QVariant(value.dbl);
    default:
      return std::nullopt;
  }
}

bool isArrayOf(DBusMessageIter& iter, int element) {
  return dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY &&
         dbus_message_iter_get_element_type(&iter) == element;
}

// Calls `entry(key, value)` for the first kMaxEntries entries of the a{sv}
// at `iter`; false when it is no a{sv}.
template <typename Entry>
bool forEachEntry(DBusMessageIter& iter, Entry entry) {
  if (!isArrayOf(iter, DBUS_TYPE_DICT_ENTRY)) return false;
  DBusMessageIter item;
  dbus_message_iter_recurse(&iter, &item);
  for (int seen = 0; seen < kMaxEntries; ++seen) {
    if (dbus_message_iter_get_arg_type(&item) != DBUS_TYPE_DICT_ENTRY) break;
    DBusMessageIter pair;
    dbus_message_iter_recurse(&item, &pair);
    if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING) return false;
    const char* key = nullptr;
    dbus_message_iter_get_basic(&pair, &key);
    if (dbus_message_iter_next(&pair) && unwrapped(pair)) entry(key, pair);
    if (!dbus_message_iter_next(&item)) break;
  }
  return true;
}

// The Metadata map, with only the entries trackFromMetadata reads.
QVariantMap metadataAt(DBusMessageIter& iter) {
  QVariantMap metadata;
  forEachEntry(iter, [&](const char* key, DBusMessageIter& value) {
    const QString name = QString::fromUtf8(key);
    if (name == QLatin1String("xesam:artist") &&
        (isArrayOf(value, DBUS_TYPE_STRING) || isArrayOf(value, DBUS_TYPE_VARIANT))) {
      metadata.insert(name, textsAt(value));
      return;
    }
    const qsizetype limit =
        name == QLatin1String("mpris:artUrl") ? kMaxArtUrlLength + 1 : kMaxTextLength + 1;
    const bool wanted =
        name == QLatin1String("xesam:title") || name == QLatin1String("xesam:artist") ||
        name == QLatin1String("xesam:album") || name == QLatin1String("mpris:trackid") ||
        name == QLatin1String("mpris:length") || name == QLatin1String("mpris:artUrl");
    if (!wanted) return;
    if (auto basic = basicAt(value, limit)) metadata.insert(name, *basic);
  });
  return metadata;
}

// A number, for Position; none for anything else.
std::optional<QVariant> numberAt(DBusMessageIter& iter) {
  switch (dbus_message_iter_get_arg_type(&iter)) {
    case DBUS_TYPE_STRING:
    case DBUS_TYPE_OBJECT_PATH:
    case DBUS_TYPE_BOOLEAN:
      return std::nullopt;
    default:
      return basicAt(iter, 0);
  }
}

void readProperties(DBusMessageIter& iter, bool ofPlayer, PlayerChanges& changes) {
  // A property of the wrong type counts as absent.
  forEachEntry(iter, [&](const char* key, DBusMessageIter& value) {
    const QString name = QString::fromUtf8(key);
    const int type = dbus_message_iter_get_arg_type(&value);
    if (ofPlayer && name == QLatin1String("Metadata")) {
      // Of the wrong type, it is a track of nothing, as trackFromMetadata has it.
      changes.player.insert(name, metadataAt(value));
    } else if (ofPlayer && name == QLatin1String("PlaybackStatus") && type == DBUS_TYPE_STRING) {
      changes.player.insert(name, textAt(value, kMaxWordLength));
    } else if (ofPlayer && name == QLatin1String("Position")) {
      if (auto number = numberAt(value)) changes.player.insert(name, *number);
    } else if (!ofPlayer && name == QLatin1String("Identity") && type == DBUS_TYPE_STRING) {
      changes.root.insert(name, textAt(value, kMaxTextLength + 1));
    } else if (!ofPlayer && name == QLatin1String("CanRaise") && type == DBUS_TYPE_BOOLEAN) {
      changes.root.insert(name, *basicAt(value, 0));
    }
  });
}

}  // namespace

std::optional<PlayerChanges> readPlayerSignal(DBusMessage* message) {
  if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL ||
      !dbus_message_has_path(message, kMprisObjectPath)) {
    return std::nullopt;
  }
  DBusMessageIter iter;
  const bool hasArguments = dbus_message_iter_init(message, &iter);
  PlayerChanges changes;
  if (dbus_message_is_signal(message, kPlayerInterface, "Seeked")) {
    if (!hasArguments) return std::nullopt;
    const auto position = numberAt(iter);
    if (!position) return std::nullopt;
    const auto microseconds = bridge::microseconds(*position);
    if (!microseconds) return std::nullopt;
    changes.seekedTo = microseconds;
    return changes;
  }
  if (!dbus_message_is_signal(message, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged") ||
      !hasArguments || dbus_message_iter_get_arg_type(&iter) != DBUS_TYPE_STRING) {
    return std::nullopt;
  }
  const char* interface = nullptr;
  dbus_message_iter_get_basic(&iter, &interface);
  const bool ofPlayer = std::strcmp(interface, kPlayerInterface) == 0;
  if (!ofPlayer && std::strcmp(interface, kRootInterface) != 0) return std::nullopt;
  if (!dbus_message_iter_next(&iter)) return std::nullopt;
  readProperties(iter, ofPlayer, changes);
  // Names of properties to ask for; that there are any is all that counts.
  if (dbus_message_iter_next(&iter) && isArrayOf(iter, DBUS_TYPE_STRING)) {
    DBusMessageIter first;
    dbus_message_iter_recurse(&iter, &first);
    if (dbus_message_iter_get_arg_type(&first) == DBUS_TYPE_STRING) {
      (ofPlayer ? changes.reloadPlayer : changes.reloadRoot) = true;
    }
  }
  return changes;
}

}  // namespace bridge
