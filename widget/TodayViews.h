#pragma once

#include <memory>

#include "platform/appkit/View.h"
#include "platform/appkit/controls/Button.h"
#include "platform/appkit/controls/ImageView.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "widget/KnobTime.h"
#include "widget/views/TodaySlider.h"

namespace widget {

// The widget's views, and the five constraints that change after they are
// installed, each held by the field of its name. viewDidLoad makes and places
// them, in steps; before that every field is null. The host and the tests
// reach them through TodayViewController::views(), and only the controller
// puts anything in the fields.
class TodayViews {
 public:
  // The three track labels, rasterized, in the track lines' greys.
  void makeTrackLabels();
  // The artwork, the four buttons, the time labels, the seek slider and the
  // labels' clipping holder. Their targets and actions are the controller's.
  void makeContentViews();
  // Names each view by its field, puts it into `root` and the track labels
  // into clippedLabelHolder, and installs every constraint on `root`.
  void placeIn(const std::shared_ptr<appkit::View>& root);
  // Tab's order, the media keys, and what screen readers are told of the
  // buttons and the slider.
  void describeControls();
  // The track layout (true) or the idle layout: the button constraints, and
  // the slider, the time labels and the artwork shown or hidden.
  void showTrackLayout(bool trackLayout);
  // Where the seek slider's knob stands, for screen readers.
  KnobTime knobTime() const;

  std::shared_ptr<appkit::TextField> artistLabel;
  std::shared_ptr<appkit::TextField> albumLabel;
  std::shared_ptr<appkit::TextField> titleLabel;
  std::shared_ptr<appkit::TextField> elapsedLabel;
  std::shared_ptr<appkit::TextField> remainingLabel;
  std::shared_ptr<views::TodaySlider> seekSlider;
  std::shared_ptr<appkit::ImageView> albumArt;
  std::shared_ptr<appkit::Button> prevButton;
  std::shared_ptr<appkit::Button> playButton;
  std::shared_ptr<appkit::Button> pauseButton;
  std::shared_ptr<appkit::Button> nextButton;
  std::shared_ptr<appkit::LayoutConstraint> titlePositionConstraint;
  std::shared_ptr<appkit::LayoutConstraint> artistPositionConstraint;
  std::shared_ptr<appkit::LayoutConstraint> albumPositionConstraint;
  std::shared_ptr<appkit::LayoutConstraint> buttonsCenteredConstraint;
  std::shared_ptr<appkit::LayoutConstraint> buttonsOnTopConstraint;
  std::shared_ptr<appkit::View> clippedLabelHolder;
};

}  // namespace widget
