#pragma once

#include <string>

#include "widget/HoldBack.h"
#include "widget/TodayViews.h"

namespace widget {

// What the transport controls do: which of play and pause is shown, the
// commands the buttons and the seek slider send the player, and the hold-back
// windows that a toggle and a seek open. Works on the buttons and the title
// of `views`, and opens the windows of `holdBack`; both outlive it.
class Transport {
 public:
  Transport(const TodayViews& views, HoldBack& holdBack) : views_(views), holdBack_(holdBack) {}

  // Shows the pause button while playing, the play button otherwise.
  void setPlaying(bool playing);
  // Whether the player plays, as last set.
  bool isPlaying() const { return playing_; }

  void previous() const;
  void next() const;
  // With a title shown, swaps play and pause at once and holds "playing"
  // back; sends "togglePlay" in every case.
  void togglePlay();
  // Sends "seek?" with `value`, and holds back the position and the times.
  void seek(float value);

  // The one channel to the player: the command's URL, opened without
  // bringing the player to the front. Needs no view.
  void commandApp(const std::string& command) const;

 private:
  const TodayViews& views_;
  HoldBack& holdBack_;
  bool playing_ = false;
};

}  // namespace widget
