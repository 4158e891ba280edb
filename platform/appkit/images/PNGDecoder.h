#pragma once

#include <optional>
#include <string_view>

#include <QIODevice>
#include <QImage>

namespace appkit {

// Decodes a PNG with libpng, whose errors come back as values:
// Qt's own PNG reader leaves libpng's default handler in place, and that
// prints "libpng error: ..." to stderr for each torn or broken file.
//
// With `maxSide`, rows are averaged in blocks as they are read, so that the
// picture comes out no more than twice `maxSide` on its long side (the
// caller scales the rest) and a small file that expands to a huge picture
// never needs its whole size in memory; interlaced pictures are decoded
// whole. Premultiplied ARGB; none when the data does not decode. The caller
// has checked the header's size against its caps.
std::optional<QImage> decodePNG(std::string_view bytes, int maxSide = 0);
// The same read from `device` as it goes, from its current position: a file
// need not be in memory to be decoded.
std::optional<QImage> decodePNG(QIODevice& device, int maxSide = 0);

}  // namespace appkit
