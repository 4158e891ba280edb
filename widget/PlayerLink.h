#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/foundation/Data.h"
#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/URL.h"
#include "protocol/Contract.h"
#include "widget/PlaybackValues.h"

// Reading what the player writes into the shared container. Every call asks
// the platform afresh; nothing is cached.

// A state record is a few hundred bytes; anything past this is no state file.
using protocol::kMaxStateFileLength;
// Artwork is read whole into memory; a larger file is not artwork we show.
using protocol::kMaxArtworkFileLength;

// The application group shared with the player (the build setting).
const char* appGroupIdentifier();

std::optional<foundation::URL> sharedContainerURL();
// The bytes of "playbackstate-last.dat" when `last` is true, else of
// "playbackstate.dat"; none when the file cannot be read.
std::optional<foundation::Data> playbackStateData(bool last);
// None for none, for anything that is no JSON object, and for a top-level array.
std::optional<PlaybackValues> decodePlaybackState(const std::optional<foundation::Data>& data);
// The container's "playbackimage.dat"; none when the container cannot be located.
std::optional<foundation::URL> playbackImageURL();
// The artwork file's bytes; none when it cannot be read.
std::optional<foundation::Data> playbackImageData();
// The artwork file opened for reading on the same conditions, unread; null
// when it cannot be read.
std::shared_ptr<foundation::ReadableFile> playbackImageFile();
