#pragma once

#include <optional>
#include <string_view>

#include <QImage>

namespace appkit {

// Decodes a PNG held in memory through libpng's simplified interface, which
// hands every error back as a value: Qt's own PNG reader leaves libpng's
// default handler in place, and that prints "libpng error: ..." to stderr for
// each torn or broken file. Premultiplied ARGB; none when the data does not
// decode. The caller has checked the header's size against its caps.
std::optional<QImage> decodePNG(std::string_view bytes);

}  // namespace appkit
