/*
 * Turns a player's loosely typed metadata map into a TrackMetadata whose fields are type-checked
 * and bounded. trackFromMetadata looks up one key at a time, and the helpers strip D-Bus variant
 * wrappers before testing the exact type. A missing key yields an invalid QVariant, which fails
 * those tests just as a wrong type does, so one bad entry leaves the other fields intact. The
 * functions share no state.
 */
#include "bridge/TrackMetadata.h"

#include "bridge/ArtworkSource.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <cmath>
#include <limits>

namespace bridge {

namespace {

// A length or position beyond a year is no track's.
constexpr std::int64_t kMaxMicroseconds = 366LL * 24 * 3600 * 1000 * 1000;

// The limit counts UTF-16 units and must be at least 1 when the text is longer. With limit 1000
// and a high surrogate at index 999, the result has 999 units.
QString cut(QString text, qsizetype limit) {
  if (text.size() <= limit) return text;
  // Never half a surrogate pair.
  if (text.at(limit - 1).isHighSurrogate()) --limit;
  text.truncate(limit);
  return text;
}

// D-Bus's object path grammar: "/" or "/"-separated [A-Za-z0-9_] elements.
bool isObjectPath(const QString& path) {
  if (path.isEmpty() || path.front() != '/' || path.size() > 4096) return false;
  // The root path has to pass here, since the trailing slash test below would refuse it.
  if (path.size() == 1) return true;
  if (path.back() == '/') return false;
  QChar previous;
  for (const QChar c : path) {
    const bool element =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!element && c != '/') return false;
    if (c == '/' && previous == '/') return false;
    previous = c;
  }
  return true;
}

// None means the type was wrong, while an empty list is a valid answer. A lone string becomes a
// list of one.
std::optional<QStringList> stringList(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QStringList>()) return value.toStringList();
  if (value.metaType() == QMetaType::fromType<QString>()) return QStringList{value.toString()};
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    const auto argument = value.value<QDBusArgument>();
    // The signature is tested before the cast, so an argument of another shape is never
    // demarshalled as strings.
    if (argument.currentSignature() == "as") return qdbus_cast<QStringList>(argument);
  }
  if (value.metaType() == QMetaType::fromType<QVariantList>()) {
    // Only its strings count: a list of anything else gives no artist.
    QStringList texts;
    for (const QVariant& item : value.toList()) {
      if (item.metaType() == QMetaType::fromType<QString>()) texts << item.toString();
    }
    return texts;
  }
  return std::nullopt;
}

QString joinedArtists(const QVariant& value) {
  const auto artists = stringList(unwrapVariant(value));
  if (!artists) return {};
  QString joined;
  qsizetype count = 0;
  for (const QString& artist : *artists) {
    if (artist.isEmpty()) continue;
    // Empty names were skipped before this count, so they don't use up the cap.
    if (++count > kMaxArtists || joined.size() > kMaxTextLength) break;
    if (!joined.isEmpty()) joined += QStringLiteral(", ");
    // The extra unit lets cut see that a name was too long. With exactly 1000 units, cut would
    // return early and could leave half a surrogate pair at the end.
    joined += artist.left(kMaxTextLength + 1);
  }
  return cut(joined, kMaxTextLength);
}

std::optional<QString> trackId(const QVariant& wrapped) {
  const QVariant value = unwrapVariant(wrapped);
  QString path;
  if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
    path = value.value<QDBusObjectPath>().path();
  } else if (value.metaType() == QMetaType::fromType<QString>()) {
    path = value.toString();  // some players send a string; usable when it is a path
  } else {
    return std::nullopt;
  }
  // The NoTrack path is well formed, so the grammar check alone would let it through.
  if (!isObjectPath(path) || path == QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")) {
    return std::nullopt;
  }
  return path;
}

}  // namespace

QVariant unwrapVariant(QVariant value) {
  // A value wrapped nine deep comes out still a QDBusVariant, which the callers' type tests then
  // refuse.
  for (int depth = 0; depth < 8 && value.metaType() == QMetaType::fromType<QDBusVariant>();
       ++depth) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}

std::optional<QVariantMap> variantMap(const QVariant& wrapped) {
  const QVariant value = unwrapVariant(wrapped);
  if (value.metaType() == QMetaType::fromType<QVariantMap>()) return value.toMap();
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() == "a{sv}") return qdbus_cast<QVariantMap>(argument);
  }
  return std::nullopt;
}

std::optional<std::int64_t> microseconds(const QVariant& wrapped) {
  const QVariant value = unwrapVariant(wrapped);
  switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UChar: {
      const qlonglong n = value.toLongLong();
      if (n < 0 || n > kMaxMicroseconds) return std::nullopt;
      return n;
    }
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::UShort: {
      const qulonglong n = value.toULongLong();
      // Compared while unsigned: a huge value converted first could turn negative.
      if (n > qulonglong(kMaxMicroseconds)) return std::nullopt;
      return std::int64_t(n);
    }
    case QMetaType::Double: {
      const double n = value.toDouble();
      // The range test must precede the cast, which is undefined for a double that doesn't fit.
      // Fractions are dropped: 1.9 becomes 1.
      if (!std::isfinite(n) || n < 0 || n > double(kMaxMicroseconds)) return std::nullopt;
      return std::int64_t(n);
    }
    default:
      return std::nullopt;
  }
}

std::optional<QString> boundedText(const QVariant& wrapped) {
  const QVariant value = unwrapVariant(wrapped);
  if (value.metaType() != QMetaType::fromType<QString>()) return std::nullopt;
  return cut(value.toString(), kMaxTextLength);
}

TrackMetadata trackFromMetadata(const QVariantMap& metadata) {
  TrackMetadata track;
  track.title = boundedText(metadata.value("xesam:title")).value_or(QString());
  track.artist = joinedArtists(metadata.value("xesam:artist"));
  track.album = boundedText(metadata.value("xesam:album")).value_or(QString());
  track.trackId = trackId(metadata.value("mpris:trackid"));
  // microseconds accepts 0, but a length of 0 is left out here because playbackStateFor divides by
  // it.
  if (const auto length = microseconds(metadata.value("mpris:length")); length && *length > 0) {
    track.lengthMicroseconds = length;
  }
  // A data: URL carries the whole image; anything longer than the largest
  // artwork the widget reads (in base64) is none.
  const QVariant art = unwrapVariant(metadata.value("mpris:artUrl"));
  if (art.metaType() == QMetaType::fromType<QString>()) {
    const QString url = art.toString();
    if (url.size() <= kMaxArtUrlLength) track.artUrl = url;
  }
  return track;
}

}  // namespace bridge
