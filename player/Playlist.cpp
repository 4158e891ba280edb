/*
 * Builds the four tracks once, on the first call, and hands out the same vector by reference from
 * then on.
 */
#include "player/Playlist.h"

namespace player {

const std::vector<Track>& builtInPlaylist() {
  using Motif = Track::Motif;
  using Format = Track::ArtworkFormat;
  // Values go by position, so they must keep the order of Track's fields; 3 * 60 + 52 is 232
  // seconds.
  static const std::vector<Track> playlist = {
      {"Morning Tram", "The Lantern Choir", "City Lights", 3 * 60 + 52, 0xf2a541, 0xc8553d,
       Motif::Circles, Format::PNG},
      {"An Unreasonably Long Title for a Song That Will Not Fit on One Line", "Marble Orchestra",
       "Overtures and Afterthoughts", 4 * 60 + 10, 0x3d5a80, 0x98c1d9, Motif::Stripes,
       Format::JPEG},
      {"始発電車の窓から", "青い鳥楽団", "東京の夜明け", 3 * 60 + 5, 0x6a4c93, 0xff595e,
       Motif::Waves, Format::PNG},
      {"Slow Tide", "Harbour Static", "Low Water", 2 * 60 + 47, 0x1b998b, 0x2d3047, Motif::Grid,
       Format::JPEG},
  };
  return playlist;
}

}  // namespace player
