#pragma once

#include <QString>
#include <optional>
#include <string>

#include "protocol/Contract.h"

// The longest mpris:artUrl kept: a data: URL of the largest artwork the
// widget reads, in base64, with room for its header.
inline constexpr qsizetype kMaxArtUrlLength =
    qsizetype(protocol::kMaxArtworkFileLength / 3 * 4 + 4096);

// The bytes of the container's artwork file for an mpris:artUrl: the image
// of a local file:// URL (a regular file only, exactly the path the URL
// names) or of a data: URL, as artworkForWidget makes it. None for other
// schemes, for anything over the widget's size caps, and for bytes that are
// no image. It reads and decodes: never on the main thread.
std::optional<std::string> artworkBytes(const QString& artUrl);
