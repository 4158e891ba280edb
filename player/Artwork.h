#pragma once

#include <QByteArray>
#include <QImage>

#include "player/Track.h"

namespace player {

// The side of the square artwork, in pixels: sharp at the widget's size on
// a scale-2 screen.
inline constexpr int kArtworkSize = 300;

// The track's cover, drawn here rather than shipped: a gradient and a pattern.
QImage drawArtwork(const Track& track);
// The cover encoded in the track's own format; empty if encoding failed.
QByteArray encodedArtwork(const Track& track);

}  // namespace player
