#pragma once

#include <string>

namespace player {

// One track of the player's built-in playlist. It has no sound: the player
// plays it silently, in real time, for its length.
struct Track {
  enum class Motif { Circles, Stripes, Waves, Grid };
  enum class ArtworkFormat { PNG, JPEG };

  std::string title;
  std::string artist;
  std::string album;
  int seconds;  // more than zero
  // How its artwork is drawn: two colours (0xRRGGBB) and a pattern.
  unsigned topColor;
  unsigned bottomColor;
  Motif motif;
  ArtworkFormat artworkFormat;
};

}  // namespace player
