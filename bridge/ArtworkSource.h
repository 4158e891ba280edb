#pragma once

#include <QString>
#include <optional>
#include <string>

#include "widget/PlayerLink.h"

// The longest mpris:artUrl kept: a data: URL of the largest artwork the
// widget reads, in base64, with room for its header.
inline constexpr qsizetype kMaxArtUrlLength = qsizetype(kMaxArtworkFileLength / 3 * 4 + 4096);

// The image bytes an mpris:artUrl names, for the container's artwork file:
// the file of a local file:// URL (a regular file only, exactly the path the
// URL names) or the content of a data: URL. None for other schemes, for
// anything over the widget's size caps, and for bytes that are no image the
// widget would decode.
std::optional<std::string> artworkBytes(const QString& artUrl);
