#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/appkit/controls/TextField.h"
#include "widget/TodayViews.h"

namespace widget {

// The three track lines: the value each last handed to scrolling, the marquee
// that slides a line too wide for its holder once to the left, and what
// screen readers and tooltips are told of them. Works on the labels, the
// position constraints and the holder of `views`, which outlive it.
class TrackLines {
 public:
  explicit TrackLines(const TodayViews& views) : views_(views) {}

  // A state's track lines; none is an absent key.
  struct Values {
    std::optional<std::string> artist;
    std::optional<std::string> album;
    std::optional<std::string> title;
  };
  // Shows each line whose value changed from the one remembered (an absent
  // value differs from every text), back at the holder's left edge and at
  // rest. Only when `animate` (the poll's path) are the values remembered
  // and the passes started. An unchanged line is not touched.
  void apply(const Values& values, bool animate);

  // Ends the label's pass at once; its text stays, plain or doubled.
  void stopScrolling(const std::shared_ptr<appkit::TextField>& label) const;
  // Measures the label's text as it is now: wider than the holder, it is
  // shown twice with a space between and passes once, at the marquee's speed.
  void scrollField(const std::shared_ptr<appkit::TextField>& label) const;
  // Shows the remembered values again, then passes each one too wide.
  void startScrolling() const;
  // Renders the labels' layers at the title's screen's density; with no
  // screen yet they stay as they are.
  void setupRasterizationScale() const;

  // What screen readers and tooltips are told of the labels.
  void describeLabels() const;
  // What plays, as a screen reader says it: "Title by Artist", or the one of
  // the two there is; empty with neither. Each line is cut as its tooltip is.
  std::string nowPlaying() const;

  // The values last handed to scrolling; none until the first animated
  // update, and for an absent key.
  const std::optional<std::string>& currentTitle() const { return currentTitle_; }
  const std::optional<std::string>& currentAlbum() const { return currentAlbum_; }
  const std::optional<std::string>& currentArtist() const { return currentArtist_; }

 private:
  // A line's value, once, also while its label shows it twice.
  std::string lineValue(const appkit::TextField& label) const;

  const TodayViews& views_;
  std::optional<std::string> currentTitle_;
  std::optional<std::string> currentAlbum_;
  std::optional<std::string> currentArtist_;
};

}  // namespace widget
