#pragma once

// The wire contract between vesk-today and a player: the container's file
// names, the state record's keys, the command words and the size caps. The
// widget, vesk-player and vesk-mpris all spell them from here, and a test
// holds this header to the tables of docs/protocol.md. Plain C++ and header
// only, so that either side may include it without linking anything.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace protocol {

// The three files, directly in the container.
inline constexpr char kCurrentStateFileName[] = "playbackstate.dat";
inline constexpr char kLastStateFileName[] = "playbackstate-last.dat";
inline constexpr char kArtworkFileName[] = "playbackimage.dat";
inline constexpr std::array<std::string_view, 3> kContainerFileNames = {
    kCurrentStateFileName, kLastStateFileName, kArtworkFileName};

// The state record's keys.
inline constexpr char kTitleKey[] = "title";
inline constexpr char kArtistKey[] = "artist";
inline constexpr char kAlbumKey[] = "album";
inline constexpr char kElapsedKey[] = "elapsed";
inline constexpr char kRemainingKey[] = "remaining";
inline constexpr char kRatioKey[] = "ratio";
inline constexpr char kPlayingKey[] = "playing";

enum class StateValueType { String, Number, Boolean };
struct StateKey {
  std::string_view name;
  StateValueType type;
};
inline constexpr std::array<StateKey, 7> kStateKeys = {{
    {kTitleKey, StateValueType::String},
    {kArtistKey, StateValueType::String},
    {kAlbumKey, StateValueType::String},
    {kElapsedKey, StateValueType::String},
    {kRemainingKey, StateValueType::String},
    {kRatioKey, StateValueType::Number},
    {kPlayingKey, StateValueType::Boolean},
}};

// Extra keys beside those above, written by vesk-mpris: the followed
// player's name, and every player it sees as objects of an id (the bus name
// after "org.mpris.MediaPlayer2."), a name and whether it plays.
inline constexpr char kPlayerKey[] = "player";
inline constexpr char kPlayersKey[] = "players";
inline constexpr char kPlayerIdKey[] = "id";
inline constexpr char kPlayerNameKey[] = "name";
inline constexpr char kPlayerPlayingKey[] = "playing";

// Command URLs: the scheme, "://", then the command text, unescaped. A seek's
// text is its word, "?", and the position in six-decimal fixed notation.
inline constexpr char kCommandScheme[] = "vesk";
inline constexpr char kCommandURLPrefix[] = "vesk://";
inline constexpr char kPreviousCommand[] = "previous";
inline constexpr char kTogglePlayCommand[] = "togglePlay";
inline constexpr char kNextCommand[] = "next";
inline constexpr char kSeekCommand[] = "seek";
inline constexpr char kSeekSeparator = '?';
// vesk-mpris's own: "choosePlayer?id=" and a player's id, percent-encoded,
// makes it follow that player; "raise" brings the followed one to the front.
inline constexpr char kChoosePlayerCommand[] = "choosePlayer";
inline constexpr char kChoosePlayerIdParameter[] = "id";
inline constexpr char kRaiseCommand[] = "raise";
inline constexpr std::array<std::string_view, 4> kCommandWords = {
    kPreviousCommand, kTogglePlayCommand, kNextCommand, kSeekCommand};

// The bridge's own keys and words (above), as docs/protocol.md tables them.
inline constexpr std::array<std::string_view, 2> kBridgeStateKeys = {kPlayerKey, kPlayersKey};
inline constexpr std::array<std::string_view, 2> kBridgeCommandWords = {kChoosePlayerCommand,
                                                                        kRaiseCommand};

// What the widget reads at most; anything past a cap is as if it were missing.
inline constexpr std::size_t kMaxStateFileLength = std::size_t{1} << 20;
inline constexpr std::size_t kMaxArtworkFileLength = std::size_t{64} << 20;
// Pixels (width × height) an artwork's header may claim.
inline constexpr std::int64_t kMaxArtworkPixels = 32'000'000;
// Scans of a progressive JPEG; encoders write about ten.
inline constexpr std::size_t kMaxArtworkJPEGScans = 100;
// The widget decodes a larger picture scaled down to this on its long side.
inline constexpr int kArtworkLongestSide = 512;

}  // namespace protocol
