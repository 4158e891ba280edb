#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <string>

#include "bridge/ArtFileReader.h"
#include "protocol/Contract.h"

namespace bridge {

// The longest mpris:artUrl kept: a data: URL of the largest artwork the
// widget reads, in base64, with room for its header.
inline constexpr qsizetype kMaxArtUrlLength =
    qsizetype(protocol::kMaxArtworkFileLength) / 3 * 4 + 4096;

// As long as the widget gives a decode: a file that takes longer to read is
// on a mount that hangs, or too slow to show.
inline constexpr std::chrono::milliseconds kReadDeadline{2000};

// What a fetch of an mpris:artUrl came to.
struct Artwork {
  enum class Outcome {
    Bytes,      // `bytes` are for the container's artwork file
    None,       // there is no artwork to show
    Unchanged,  // the file is still `unchangedIf`: nothing was read
  };
  Outcome outcome = Outcome::None;
  std::string bytes;
  // The version of the file looked at; none for a data: URL.
  std::optional<ArtFileIdentity> identity;
  // What the user is to be told, once (ArtFileRead::note).
  std::string note;
};

// The container's artwork for an mpris:artUrl: the image of a local file://
// URL (a regular file of the user's, exactly the path the URL spells) or of
// a data: URL, as artworkForWidget makes it. None for other schemes, for
// anything over the widget's size caps, and for bytes that are no image. A
// file that is still `unchangedIf` is not read. It reads and decodes: never
// on the main thread. A file is read in a child process (ArtFileReader.h)
// and given up after kReadDeadline, or as soon as `stopFd` is readable.
Artwork fetchArtwork(const QString& artUrl, const std::optional<ArtFileIdentity>& unchangedIf,
                     int stopFd);

// The artwork's bytes alone; none for no artwork.
std::optional<std::string> artworkBytes(const QString& artUrl, int stopFd = -1);

}  // namespace bridge
