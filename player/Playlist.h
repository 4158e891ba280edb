#pragma once

#include <vector>

#include "player/Track.h"

namespace player {

// The tracks vesk-player plays: enough of them to step through, in PNG and
// JPEG artwork, with a title too wide for the widget (it scrolls) and one in
// Japanese.
const std::vector<Track>& builtInPlaylist();

}  // namespace player
