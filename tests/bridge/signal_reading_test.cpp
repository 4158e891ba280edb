// The players' signals as libdbus holds them, read without Qt: only what the
// bridge uses, bounded, and the merge of what several of them changed.

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/PlayerChanges.h"
#include "bridge/SignalReading.h"
#include "bridge/TrackMetadata.h"

namespace {

using bridge::kMaxArtists;
using bridge::kMaxTextLength;
using bridge::kMprisObjectPath;
using bridge::PlayerChanges;
using bridge::readPlayerSignal;
using bridge::trackFromMetadata;
using bridge::TrackMetadata;

// Appends one value wrapped in a variant, as the members of an a{sv} are.
using Member = std::function<void(DBusMessageIter& into)>;
using Members = std::vector<std::pair<std::string, Member>>;

// The returned closure opens a variant of type `signature`, lets `write` fill it and closes it
// again. `write` must append exactly one complete value of that type, since a variant holds one
// value and declares its type up front. Both arguments are captured by copy, so a Member can be
// built long before there is a message to write into, and can be run more than once.
Member inVariant(const char* signature, std::function<void(DBusMessageIter&)> write) {
  return [signature, write](DBusMessageIter& into) {
    DBusMessageIter variant;
    dbus_message_iter_open_container(&into, DBUS_TYPE_VARIANT, signature, &variant);
    write(variant);
    dbus_message_iter_close_container(&into, &variant);
  };
}

void appendText(DBusMessageIter& into, const std::string& text) {
  // For a string, libdbus wants the address of a `const char*`, not the characters themselves,
  // hence the named pointer. The text must be valid UTF-8, and it ends at its first null byte.
  const char* bytes = text.c_str();
  dbus_message_iter_append_basic(&into, DBUS_TYPE_STRING, &bytes);
}

void appendTexts(DBusMessageIter& into, const std::vector<std::string>& texts) {
  DBusMessageIter array;
  // The element type is given even when `texts` is empty, because an empty array still carries its
  // type on the wire.
  dbus_message_iter_open_container(&into, DBUS_TYPE_ARRAY, "s", &array);
  for (const std::string& text : texts) appendText(array, text);
  dbus_message_iter_close_container(&into, &array);
}

// Writes an a{sv}, both as an argument of the signal and, through `map`, as a value nested in one.
// Entries go out in the vector's order, and a repeated key would be written twice. While a
// container is open only its own iterator may be appended to, so each entry is closed before the
// next one opens.
void appendMembers(DBusMessageIter& into, const Members& members) {
  DBusMessageIter array;
  dbus_message_iter_open_container(&into, DBUS_TYPE_ARRAY, "{sv}", &array);
  for (const auto& [key, member] : members) {
    DBusMessageIter entry;
    // A dict entry takes no signature of its own: libdbus requires null here and goes by the
    // "{sv}" of the array.
    dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    appendText(entry, key);
    // The member opens its own variant, which supplies the "v" half of the entry after the key.
    member(entry);
    dbus_message_iter_close_container(&array, &entry);
  }
  dbus_message_iter_close_container(&into, &array);
}

Member text(std::string value) {
  return inVariant("s", [value](DBusMessageIter& into) { appendText(into, value); });
}
Member texts(std::vector<std::string> values) {
  return inVariant("as", [values](DBusMessageIter& into) { appendTexts(into, values); });
}
Member int64(dbus_int64_t value) {
  return inVariant("x", [value](DBusMessageIter& into) {
    dbus_message_iter_append_basic(&into, DBUS_TYPE_INT64, &value);
  });
}
Member boolean(bool value) {
  return inVariant("b", [value](DBusMessageIter& into) {
    // A D-Bus boolean is a 32-bit `dbus_bool_t`, and libdbus reads that many bytes from the
    // address; the address of a one-byte `bool` would not do.
    const dbus_bool_t truth = value;
    dbus_message_iter_append_basic(&into, DBUS_TYPE_BOOLEAN, &truth);
  });
}
// Has the same C representation as a string but the wire type "o", so the value must be a
// well-formed object path, starting with a slash.
Member path(std::string value) {
  return inVariant("o", [value](DBusMessageIter& into) {
    const char* bytes = value.c_str();
    dbus_message_iter_append_basic(&into, DBUS_TYPE_OBJECT_PATH, &bytes);
  });
}
Member map(Members members) {
  return inVariant("a{sv}", [members](DBusMessageIter& into) { appendMembers(into, members); });
}
// `member` inside `depth` more variants.
Member wrapped(Member member, int depth) {
  // Each turn makes the member so far the content of a new outer variant. As `text` already brings
  // one, `wrapped(text("City Lights"), 3)` puts the string inside four variants.
  for (int i = 0; i < depth; ++i) member = inVariant("v", member);
  return member;
}

using Message = std::unique_ptr<DBusMessage, decltype(&dbus_message_unref)>;

// Builds the signal's three arguments in their fixed order, sa{sv}as. `interface` is the first
// argument, naming whose properties changed; the signal's own interface is the Properties one. The
// message never goes over a bus, and the returned pointer holds its only reference.
Message propertiesChanged(const std::string& interface, const Members& changed,
                          const std::vector<std::string>& invalidated = {},
                          const char* objectPath = kMprisObjectPath) {
  Message message(
      dbus_message_new_signal(objectPath, DBUS_INTERFACE_PROPERTIES, "PropertiesChanged"),
      dbus_message_unref);
  DBusMessageIter arguments;
  dbus_message_iter_init_append(message.get(), &arguments);
  appendText(arguments, interface);
  appendMembers(arguments, changed);
  appendTexts(arguments, invalidated);
  return message;
}

// A Seeked signal whose one argument `position` appends.
Message seeked(const std::function<void(DBusMessageIter&)>& position) {
  Message message(
      dbus_message_new_signal(kMprisObjectPath, "org.mpris.MediaPlayer2.Player", "Seeked"),
      dbus_message_unref);
  DBusMessageIter arguments;
  dbus_message_iter_init_append(message.get(), &arguments);
  // `position` may append another type than the int64 of a real seek, which is how the "no number"
  // case is made.
  position(arguments);
  return message;
}

const std::string kPlayer = "org.mpris.MediaPlayer2.Player";

TEST(SignalReading, ReadsOnlyWhatTheBridgeUsesAndNoMoreOfItThanItKeeps) {
  std::vector<std::string> artists;
  for (int i = 0; i < 2000; ++i) artists.push_back("Artist " + std::to_string(i));
  const Message message = propertiesChanged(
      kPlayer, {{"Metadata", map({{"xesam:title", text(std::string(5000, 't'))},
                                  {"xesam:artist", texts(artists)},
                                  {"xesam:album", wrapped(text("City Lights"), 3)},
                                  {"mpris:trackid", path("/track/7")},
                                  {"mpris:length", int64(232'000'000)},
                                  {"mpris:artUrl", text("file:///music/cover.png")},
                                  {"xesam:comment", texts({std::string(100000, 'c')})}})},
                {"PlaybackStatus", text("Playing")},
                {"Volume", text("loud")}});
  const auto changes = readPlayerSignal(message.get());
  ASSERT_TRUE(changes);
  // A QMap gives its keys sorted, so this list does not depend on the order sent. It also shows
  // that Volume was left out.
  EXPECT_EQ(changes->player.keys(), (QStringList{"Metadata", "PlaybackStatus"}));
  EXPECT_EQ(changes->player.value("PlaybackStatus").toString(), "Playing");
  const QVariantMap metadata = changes->player.value("Metadata").toMap();
  EXPECT_FALSE(metadata.contains("xesam:comment"));
  EXPECT_EQ(metadata.value("xesam:artist").toStringList().size(), kMaxArtists);
  // The map may hold one character more than the limit; the cut to exactly `kMaxTextLength` is
  // checked on the track below.
  EXPECT_LE(metadata.value("xesam:title").toString().size(), kMaxTextLength + 1);

  const TrackMetadata track = trackFromMetadata(metadata);
  EXPECT_EQ(track.title, QString(kMaxTextLength, 't'));
  EXPECT_TRUE(track.artist.startsWith("Artist 0, Artist 1, "));
  EXPECT_EQ(track.album, "City Lights");
  EXPECT_EQ(track.trackId, "/track/7");
  EXPECT_EQ(track.lengthMicroseconds, 232'000'000);
  EXPECT_EQ(track.artUrl, "file:///music/cover.png");
  EXPECT_FALSE(changes->seekedTo);
  EXPECT_FALSE(changes->reloadPlayer);
}

TEST(SignalReading, MessagesOfAnotherShapeGiveNothingOrLeaveTheValueOut) {
  struct Case {
    const char* what;
    Message message;
    // An empty optional means the whole signal was ignored. One that holds empty maps means the
    // signal was accepted but its value left out.
    std::function<void(const std::optional<PlayerChanges>&)> check;
  };
  // A plain array, because a Message can only be moved and an initializer list for a vector would
  // have to copy it.
  Case cases[] = {
      {"another interface's properties",
       propertiesChanged("org.example.Other", {{"PlaybackStatus", text("Playing")}}),
       [](auto& c) { EXPECT_FALSE(c); }},
      {"another object's properties",
       propertiesChanged(kPlayer, {{"PlaybackStatus", text("Playing")}}, {}, "/elsewhere"),
       [](auto& c) { EXPECT_FALSE(c); }},
      {"a status that is no string", propertiesChanged(kPlayer, {{"PlaybackStatus", int64(3)}}),
       [](auto& c) {
         ASSERT_TRUE(c);
         EXPECT_TRUE(c->player.isEmpty());
       }},
      {"a status wrapped past any player's depth",
       propertiesChanged(kPlayer, {{"PlaybackStatus", wrapped(text("Playing"), 9)}}),
       [](auto& c) {
         ASSERT_TRUE(c);
         EXPECT_TRUE(c->player.isEmpty());
       }},
      {"metadata that is no map: a track of nothing",
       propertiesChanged(kPlayer, {{"Metadata", text("no map")}}),
       [](auto& c) {
         ASSERT_TRUE(c);
         // Checked first because a missing key would also read as an empty map: the entry must be
         // there, and be empty.
         ASSERT_TRUE(c->player.contains("Metadata"));
         EXPECT_TRUE(c->player.value("Metadata").toMap().isEmpty());
       }},
      {"only said to have changed", propertiesChanged(kPlayer, {}, {"Metadata"}),
       [](auto& c) {
         ASSERT_TRUE(c);
         EXPECT_TRUE(c->reloadPlayer);
       }},
      {"the root interface's name and raising",
       propertiesChanged("org.mpris.MediaPlayer2",
                         {{"Identity", text("Alpha")}, {"CanRaise", boolean(true)}}),
       [](auto& c) {
         ASSERT_TRUE(c);
         EXPECT_EQ(c->root.value("Identity").toString(), "Alpha");
         EXPECT_EQ(c->root.value("CanRaise"), QVariant(true));
         EXPECT_TRUE(c->player.isEmpty());
       }},
      {"a seek", seeked([](DBusMessageIter& into) {
         const dbus_int64_t position = 15'000'000;
         dbus_message_iter_append_basic(&into, DBUS_TYPE_INT64, &position);
       }),
       [](auto& c) {
         ASSERT_TRUE(c);
         EXPECT_EQ(c->seekedTo, 15'000'000);
       }},
      {"a seek to no number", seeked([](DBusMessageIter& into) { appendText(into, "soon"); }),
       [](auto& c) { EXPECT_FALSE(c); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failed ASSERT returns only from the check's lambda, so the remaining cases still run.
    c.check(readPlayerSignal(c.message.get()));
  }
}

TEST(PlayerChanges, TheNewestOfEachPropertyWinsAndSeeksAndPositionsReplaceEachOther) {
  PlayerChanges waiting;
  // The braces fill, in order, the player's properties, the root's, `reloadPlayer`, a flag left
  // false throughout, and `seekedTo`.
  waiting.merge(
      {{{"PlaybackStatus", "Playing"}, {"Position", qlonglong(1)}}, {}, false, false, {}});
  waiting.merge({{{"Metadata", QVariantMap{{"xesam:title", "B"}}}},
                 {{"Identity", "Alpha"}},
                 true,
                 false,
                 {}});
  waiting.merge({{{"PlaybackStatus", "Paused"}}, {}, false, false, std::int64_t(9)});
  EXPECT_EQ(waiting.player.value("PlaybackStatus").toString(), "Paused");
  EXPECT_EQ(waiting.player.value("Metadata").toMap().value("xesam:title").toString(), "B");
  EXPECT_EQ(waiting.root.value("Identity").toString(), "Alpha");
  // Set by the second merge and not cleared by the false in the third.
  EXPECT_TRUE(waiting.reloadPlayer);
  // The seek came after the position: it holds, and the position is gone.
  EXPECT_EQ(waiting.seekedTo, 9);
  EXPECT_FALSE(waiting.player.contains("Position"));
  // The other direction: position 4 arrives after the seek to 9, so the seek is dropped.
  waiting.merge({{{"Position", qlonglong(4)}}, {}, false, false, {}});
  EXPECT_FALSE(waiting.seekedTo);
  EXPECT_EQ(waiting.player.value("Position"), QVariant(qlonglong(4)));
}

TEST(PlayerChanges, ANewTrackLeavesTheLastTracksPositionBehind) {
  PlayerChanges waiting;
  waiting.merge({{{"Position", qlonglong(70)}}, {}, false, false, {}});
  // The seek to 80 takes the place of position 70, so it is the seek that the next track's
  // metadata has to clear.
  waiting.merge({{}, {}, false, false, std::int64_t(80)});
  waiting.merge({{{"Metadata", QVariantMap{{"xesam:title", "Next"}}}}, {}, false, false, {}});
  EXPECT_FALSE(waiting.player.contains("Position"));
  EXPECT_FALSE(waiting.seekedTo);
  // A track that comes with its own position keeps it.
  waiting.merge({{{"Metadata", QVariantMap{{"xesam:title", "After"}}}, {"Position", qlonglong(5)}},
                 {},
                 false,
                 false,
                 {}});
  EXPECT_EQ(waiting.player.value("Position"), QVariant(qlonglong(5)));
}

}  // namespace
