#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <string>

#include "protocol/Contract.h"

// The longest mpris:artUrl kept: a data: URL of the largest artwork the
// widget reads, in base64, with room for its header.
inline constexpr qsizetype kMaxArtUrlLength =
    qsizetype(protocol::kMaxArtworkFileLength / 3 * 4 + 4096);

// As long as the widget gives a decode: a file that takes longer to read is
// on a mount that hangs, or too slow to show.
inline constexpr std::chrono::milliseconds kReadDeadline{2000};

// The bytes of the container's artwork file for an mpris:artUrl: the image
// of a local file:// URL (a regular file only, exactly the path the URL
// names) or of a data: URL, as artworkForWidget makes it. None for other
// schemes, for anything over the widget's size caps, and for bytes that are
// no image. It reads and decodes: never on the main thread.
// A file is read in a child process (ArtFileReader.h) and given up after
// kReadDeadline, or as soon as `stopFd` is readable.
std::optional<std::string> artworkBytes(const QString& artUrl, int stopFd = -1);
