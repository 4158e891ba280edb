#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/foundation/ContainerDirectory.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/URL.h"
#include "protocol/Contract.h"
#include "widget/PlaybackValues.h"

namespace widget {

// Reading what the player writes into the shared container. Nothing read is
// cached: every call reads the files afresh. The state files are read through
// the container held open, checked once a call that it is still in place.

// A state record is a few hundred bytes; anything past this is no state file.
using protocol::kMaxStateFileLength;
// Artwork is read whole into memory; a larger file is not artwork we show.
using protocol::kMaxArtworkFileLength;

// The application group shared with the player (the build setting).
const char* appGroupIdentifier();

std::optional<foundation::URL> sharedContainerURL();
// The container held open; none when it cannot be located. A poll asks once
// and reads both of its files through the answer.
std::shared_ptr<const foundation::ContainerDirectory> sharedContainer();
// The bytes of "playbackstate-last.dat" when `last` is true, else of
// "playbackstate.dat"; none when the file cannot be read.
std::optional<foundation::Data> playbackStateData(bool last);
// The same, in `container`; none for no container.
std::optional<foundation::Data> playbackStateData(const foundation::ContainerDirectory* container,
                                                  bool last);
// None for none, for anything that is no JSON object, and for a top-level array.
std::optional<PlaybackValues> decodePlaybackState(const std::optional<foundation::Data>& data);
// The container's "playbackimage.dat"; none when the container cannot be located.
std::optional<foundation::URL> playbackImageURL();
// The content modification time of "playbackimage.dat" in `container`; none
// for no container and when there is no file the artwork read would take.
std::optional<foundation::Date> playbackImageModificationDate(
    const foundation::ContainerDirectory* container);
// The artwork file's bytes; none when it cannot be read.
std::optional<foundation::Data> playbackImageData();
// The artwork file opened for reading on the same conditions, unread; null
// when it cannot be read.
std::shared_ptr<foundation::ReadableFile> playbackImageFile();

}  // namespace widget
