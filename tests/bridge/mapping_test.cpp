// From what an MPRIS player says to what the widget is shown, and from the
// widget's commands to the calls the player gets.

#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDBusVariant>

#include "bridge/ArtworkSource.h"
#include "bridge/CommandMapping.h"
#include "bridge/StateMapping.h"
#include "bridge/TrackMetadata.h"
#include "protocol/StateRecord.h"

namespace {

using bridge::kMaxArtUrlLength;
using bridge::kMaxPlayerNameLength;
using bridge::kMaxTextLength;
using bridge::mprisCallFor;
using bridge::playbackStateFor;
using bridge::playerId;
using bridge::shownPlayerName;
using bridge::trackFromMetadata;
using bridge::TrackMetadata;

// Adds one D-Bus variant layer around a value. Nested calls add a layer each, which is how the
// tests below build a variant inside a variant.
QVariant variant(const QVariant& inner) {
  return QVariant::fromValue(QDBusVariant(inner));
}

// A complete, valid metadata map for the tests to start from. They replace or remove one key of
// it, so that a difference in the result comes from that key. The length is in microseconds:
// 232'000'000 is 232 seconds, shown as 3:52.
QVariantMap mpvMetadata() {
  return {
      {"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/0"))},
      {"xesam:title", QString("Morning Tram")},
      {"xesam:artist", QStringList{"The Lantern Choir", "Ann Other"}},
      {"xesam:album", QString("City Lights")},
      {"mpris:length", qlonglong(232'000'000)},
      {"mpris:artUrl", QString("file:///music/cover.png")},
  };
}

TEST(TrackMetadata, ReadsWhatAPlayerSends) {
  const TrackMetadata track = trackFromMetadata(mpvMetadata());
  EXPECT_EQ(track.title, "Morning Tram");
  // The artists arrive as a list and become one line, joined by a comma and a space in the order
  // sent.
  EXPECT_EQ(track.artist, "The Lantern Choir, Ann Other");
  EXPECT_EQ(track.album, "City Lights");
  EXPECT_EQ(track.trackId, "/0");
  EXPECT_EQ(track.lengthMicroseconds, 232'000'000);
  EXPECT_EQ(track.artUrl, "file:///music/cover.png");
  // Values may come wrapped in variants, as D-Bus delivers them.
  const QVariantMap plain = mpvMetadata();
  QVariantMap wrapped;
  for (auto it = plain.cbegin(); it != plain.cend(); ++it) {
    // Two layers around each value must read the same as none, whether it holds text, a list, a
    // number or an object path.
    wrapped.insert(it.key(), variant(variant(it.value())));
  }
  EXPECT_EQ(trackFromMetadata(wrapped), track);
}

TEST(TrackMetadata, MalformedValuesCountAsAbsentAndHugeOnesAreCut) {
  // One malformed or borderline value: it takes the place of the valid one under `key`, and
  // `check` looks at the field read from that key.
  struct Case {
    const char* what;
    const char* key;
    QVariant value;
    std::function<void(const TrackMetadata&)> check;
  };
  const QString huge(5'000'000, QChar('x'));
  // The emoji takes two UTF-16 units. After kMaxTextLength - 1 letters its first half is the last
  // unit that fits and its second half is past the limit, so a plain cut by length would leave a
  // lone surrogate at the end.
  QString surrogateAtCut(kMaxTextLength - 1, QChar('a'));
  surrogateAtCut += QString::fromUtf8("😀tail");
  const Case cases[] = {
      {"title as a number", "xesam:title", 42, [](auto& t) { EXPECT_TRUE(t.title.isEmpty()); }},
      {"title as a list", "xesam:title", QStringList{"a"},
       [](auto& t) { EXPECT_TRUE(t.title.isEmpty()); }},
      {"huge title", "xesam:title", huge,
       [](auto& t) { EXPECT_EQ(t.title.size(), kMaxTextLength); }},
      {"no half emoji at the cut", "xesam:title", surrogateAtCut,
       [](auto& t) {
         // The whole emoji goes, not just its second half, so the title ends one unit short of the
         // limit.
         EXPECT_EQ(t.title.size(), kMaxTextLength - 1);
         EXPECT_FALSE(t.title.back().isSurrogate());
       }},
      {"artist as one string", "xesam:artist", QString("Solo"),
       [](auto& t) { EXPECT_EQ(t.artist, "Solo"); }},
      {"artist list of numbers", "xesam:artist", QVariantList{1, 2},
       [](auto& t) { EXPECT_TRUE(t.artist.isEmpty()); }},
      {"artist list with empties", "xesam:artist", QStringList{"", "B", ""},
       [](auto& t) { EXPECT_EQ(t.artist, "B"); }},
      {"a million artists", "xesam:artist", QStringList(1'000'000, "Someone"),
       [](auto& t) { EXPECT_LE(t.artist.size(), kMaxTextLength); }},
      {"album as a boolean", "xesam:album", true, [](auto& t) { EXPECT_TRUE(t.album.isEmpty()); }},
      {"length as text", "mpris:length", QString("232000000"),
       [](auto& t) { EXPECT_FALSE(t.lengthMicroseconds); }},
      {"negative length", "mpris:length", qlonglong(-5),
       [](auto& t) { EXPECT_FALSE(t.lengthMicroseconds); }},
      {"zero length", "mpris:length", qlonglong(0),
       [](auto& t) { EXPECT_FALSE(t.lengthMicroseconds); }},
      {"length past a year", "mpris:length", qulonglong(1) << 63,
       [](auto& t) { EXPECT_FALSE(t.lengthMicroseconds); }},
      {"length not a number", "mpris:length", std::nan(""),
       [](auto& t) { EXPECT_FALSE(t.lengthMicroseconds); }},
      {"length as unsigned", "mpris:length", qulonglong(1'000'000),
       [](auto& t) { EXPECT_EQ(t.lengthMicroseconds, 1'000'000); }},
      {"length as a double", "mpris:length", 2.5e6,
       [](auto& t) { EXPECT_EQ(t.lengthMicroseconds, 2'500'000); }},
      {"track id as a path string", "mpris:trackid", QString("/org/x/1"),
       [](auto& t) { EXPECT_EQ(t.trackId, "/org/x/1"); }},
      {"track id no path", "mpris:trackid", QString("not a path"),
       [](auto& t) { EXPECT_FALSE(t.trackId); }},
      {"track id the no-track path", "mpris:trackid",
       QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")),
       [](auto& t) { EXPECT_FALSE(t.trackId); }},
      {"track id a number", "mpris:trackid", 7, [](auto& t) { EXPECT_FALSE(t.trackId); }},
      {"art URL a number", "mpris:artUrl", 7, [](auto& t) { EXPECT_TRUE(t.artUrl.isEmpty()); }},
      {"art URL longer than any artwork", "mpris:artUrl",
       QString("data:image/png;base64,") + QString(kMaxArtUrlLength, 'A'),
       [](auto& t) { EXPECT_TRUE(t.artUrl.isEmpty()); }},
      {"variants nested past reason", "xesam:title",
       variant(variant(variant(variant(variant(variant(variant(variant(variant("deep"))))))))),
       [](auto& t) { EXPECT_TRUE(t.title.isEmpty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that one bad value does not carry over into the next. The
    // insert replaces the valid value under the same key.
    QVariantMap metadata = mpvMetadata();
    metadata.insert(c.key, c.value);
    c.check(trackFromMetadata(metadata));
  }
  // Nothing at all, or nothing of use: no track, the idle state.
  EXPECT_FALSE(trackFromMetadata({}).hasTrack());
  // An empty title does not make a track, and neither does a key that holds none of the track's
  // fields.
  EXPECT_FALSE(trackFromMetadata({{"xesam:title", QString()}, {"xesam:url", 1}}).hasTrack());
}

TEST(StateMapping, ShowsTheTrackWithItsTimes) {
  const TrackMetadata track = trackFromMetadata(mpvMetadata());
  // 67.4 s of 232 s is a ratio of 0.290517. The elapsed time drops the fraction, 67 s or 1:07, and
  // the remaining time is 165 s or 2:45 although 164.6 s are left, so the two times shown add up
  // to the full 3:52.
  EXPECT_EQ(protocol::encodeStateRecord(playbackStateFor(track, true, 67'400'000)),
            R"({"album":"City Lights","artist":"The Lantern Choir, Ann Other","elapsed":"1:07",)"
            R"("playing":true,"ratio":0.290517,"remaining":"-2:45","title":"Morning Tram"})");
  // A position outside the track is held at its ends.
  const auto past = playbackStateFor(track, false, 999'000'000);
  // 999 s is past the end of the 232 s track, so the state is that of its last moment: full ratio,
  // the whole length elapsed and nothing remaining.
  EXPECT_EQ(past.ratio, 1.0);
  EXPECT_EQ(past.elapsed, "3:52");
  EXPECT_EQ(past.remaining, "-0:00");
  // A negative position counts as the start of the track.
  const auto before = playbackStateFor(track, false, -5);
  EXPECT_EQ(before.ratio, 0.0);
  EXPECT_EQ(before.elapsed, "0:00");
}

// A stream has no length: its record says so with empty times and the slider
// at the start, so the times and place of the track before it do not stay
// on screen (the widget leaves a line whose key is absent as it was).
TEST(StateMapping, WithoutALengthEmptyTimesAndWithoutATrackIdle) {
  // Without the length a ratio cannot be worked out from the position, so the 61 s passed below
  // leave no trace in the record, while title, artist, album and the playing flag stay.
  QVariantMap metadata = mpvMetadata();
  metadata.remove("mpris:length");
  EXPECT_EQ(
      protocol::encodeStateRecord(playbackStateFor(trackFromMetadata(metadata), true, 61'000'000)),
      R"({"album":"City Lights","artist":"The Lantern Choir, Ann Other","elapsed":"",)"
      R"("playing":true,"ratio":0,"remaining":"","title":"Morning Tram"})");
  // Without a track the playing flag and the position passed in are both ignored: the idle record
  // says that nothing plays and has no other key.
  EXPECT_EQ(protocol::encodeStateRecord(playbackStateFor(TrackMetadata{}, true, 5'000'000)),
            R"({"playing":false})");
}

TEST(CommandMapping, EachCommandIsItsCall) {
  const TrackMetadata track = trackFromMetadata(mpvMetadata());
  using protocol::CommandKind;
  // The commands that map to an MPRIS method by kind alone, with no arguments. A new command of
  // that sort can be added here.
  const std::pair<CommandKind, const char*> plain[] = {
      {CommandKind::Previous, "Previous"},
      {CommandKind::Next, "Next"},
      {CommandKind::TogglePlay, "PlayPause"},
  };
  for (const auto& [kind, method] : plain) {
    const auto call = mprisCallFor({kind}, track);
    // Stops the test here if there is no call, since the lines after it dereference the optional.
    ASSERT_TRUE(call) << method;
    EXPECT_EQ(call->method, method);
    EXPECT_TRUE(call->arguments.isEmpty());
    // These need no track at all.
    EXPECT_TRUE(mprisCallFor({kind}, TrackMetadata{}));
  }
  // Fractions of the 232 s track and the positions in microseconds they must give. Half is
  // 116'000'000, and 0.1234567 gives 28'641'954.4, cut to a whole number. Fractions below 0 or
  // above 1 are held at the ends of the track, and NaN, which no comparison can put in range, goes
  // to the start.
  const std::pair<double, qlonglong> seeks[] = {
      {0.0, 0},  {0.5, 116'000'000}, {1.0, 232'000'000}, {0.1234567, 28'641'954},
      {-0.5, 0}, {7.0, 232'000'000}, {std::nan(""), 0},
  };
  for (const auto& [fraction, position] : seeks) {
    const auto call = mprisCallFor({CommandKind::Seek, fraction}, track);
    ASSERT_TRUE(call) << fraction;
    EXPECT_EQ(call->method, "SetPosition");
    ASSERT_EQ(call->arguments.size(), 2);
    // MPRIS wants the id of the current track beside the position, as an object path and not as a
    // string; a player ignores the call if the id is not that of its current track.
    EXPECT_EQ(call->arguments[0].value<QDBusObjectPath>().path(), "/0");
    // The type is checked apart from the value because D-Bus takes the signature of a call from
    // the types of its arguments: SetPosition needs a 64-bit integer, and toLongLong below would
    // also accept a double or an int.
    EXPECT_EQ(call->arguments[1].metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(call->arguments[1].toLongLong(), position) << fraction;
  }
}

// A seek needs both: the length turns the fraction into a position, and SetPosition has to name
// the track. With either one gone there is no call at all, rather than one with a made-up
// argument.
TEST(CommandMapping, NoSeekWithoutALengthOrATrackId) {
  for (const char* missing : {"mpris:length", "mpris:trackid"}) {
    QVariantMap metadata = mpvMetadata();
    metadata.remove(missing);
    EXPECT_FALSE(mprisCallFor({protocol::CommandKind::Seek, 0.5}, trackFromMetadata(metadata)))
        << missing;
  }
}

TEST(StateMapping, APlayersNameIsItsIdentityShownSafelyAndCut) {
  const QString busName = "org.mpris.MediaPlayer2.vlc.instance7";
  const QString longName(10000, QChar('n'));
  // As with the title, one unit is left for an emoji that needs two. This one is several emoji
  // held together by zero-width joiners, and none of it may remain.
  QString emojiAtCut(kMaxPlayerNameLength - 1, QChar('a'));
  emojiAtCut += QString::fromUtf8("👩‍👩‍👧 family");
  struct Case {
    QString identity;
    std::string shown;
  };
  // An identity that is empty or only white space falls back to the bus name without its MPRIS
  // prefix. Control characters, line breaks and the marks that change text direction become U+FFFD
  // one for one, so that they cannot reorder or break the line shown. Markup stays as it is, being
  // plain text here.
  const Case cases[] = {
      {"VLC media player", "VLC media player"},
      {"", "vlc.instance7"},
      {"  \t ", "vlc.instance7"},
      {QString::fromUtf8("evil\u202Eyalp\u2066x\u2069"), "evil\uFFFDyalp\uFFFDx\uFFFD"},
      {"two\nlines\x1b[31m", "two\uFFFDlines\uFFFD[31m"},
      {QString::fromUtf8("<b>mpv</b> & co"), "<b>mpv</b> & co"},
      {longName, std::string(std::size_t(kMaxPlayerNameLength), 'n')},
      {emojiAtCut, std::string(std::size_t(kMaxPlayerNameLength - 1), 'a')},
  };
  for (const Case& c : cases) {
    // Only the start of the identity goes into a failure message, since one of them is 10000
    // characters long.
    EXPECT_EQ(shownPlayerName(c.identity, busName), c.shown) << c.identity.left(40).toStdString();
  }
  EXPECT_EQ(playerId(busName), "vlc.instance7");
}

}  // namespace
