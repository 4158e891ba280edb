#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <optional>

namespace bridge {

// The part of an MPRIS player's "Metadata" that the widget shows or a
// command needs. Players are other people's programs: every value is checked
// for its type and bounded in size before it is kept.
struct TrackMetadata {
  QString title;
  QString artist;  // every artist, joined with ", "
  QString album;
  std::optional<QString> trackId;                  // an object path, as SetPosition wants it
  std::optional<std::int64_t> lengthMicroseconds;  // more than zero
  QString artUrl;

  // Whether there is anything to show: else the widget's idle layout.
  bool hasTrack() const { return !title.isEmpty() || !artist.isEmpty() || !album.isEmpty(); }
  friend bool operator==(const TrackMetadata&, const TrackMetadata&) = default;
};

// A text line longer than this is cut: no widget shows it, and a state record
// stays small.
inline constexpr qsizetype kMaxTextLength = 1000;
// Artists past this many are left out.
inline constexpr qsizetype kMaxArtists = 32;

// Reads the metadata map (a{sv}); a member of the wrong type counts as absent.
TrackMetadata trackFromMetadata(const QVariantMap& metadata);

// The value inside any number of D-Bus variant wrappers (bounded).
QVariant unwrapVariant(QVariant value);
// An a{sv} however Qt delivered it: a map, or a D-Bus argument of that
// signature; none for anything else.
std::optional<QVariantMap> variantMap(const QVariant& wrapped);
// A D-Bus integer or a finite floating-point number, as whole microseconds;
// none for anything else or anything out of range.
std::optional<std::int64_t> microseconds(const QVariant& wrapped);
// A text value, cut to kMaxTextLength; none unless it is a string.
std::optional<QString> boundedText(const QVariant& wrapped);

}  // namespace bridge
