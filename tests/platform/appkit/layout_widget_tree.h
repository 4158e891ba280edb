/*
 * Builds a widget from fixed-size views and lets callers move it between a track and an idle
 * layout. `make` parents the views, with the three track labels inside the holder, and installs
 * the rows with the track layout in force. `setIdle` then only switches two required rows on or
 * off; the two 999 rows are left alone and yield to them. Neither call computes frames, so
 * `layOut` has to follow: it sizes the root from its content and then lays out the tree. Frames
 * are relative to the superview, and `frameInRoot` brings them to one coordinate system.
 */
#pragma once

// The widget's view tree and its 23 layout rows, built on text-free stand-in
// views of fixed intrinsic sizes. Shared by the layout tests and bench/layout.
#include <memory>
#include <string>

#include "platform/appkit/LayoutConstraint.h"
#include "platform/appkit/View.h"

namespace appkit::standin {

// A view whose content has a fixed size, set by the test.
class StandInView : public View {
 public:
  explicit StandInView(Size size = {kViewNoIntrinsicMetric, kViewNoIntrinsicMetric})
      : size_(size) {}
  Size intrinsicContentSize() const override { return size_; }
  void setIntrinsicContentSize(Size size) {
    size_ = size;
    // Tells the base class that the size changed, so that a tree already laid out takes up the new
    // value at the next layout.
    invalidateIntrinsicContentSize();
  }

 private:
  Size size_;
};

inline std::shared_ptr<StandInView> makeStandIn(const std::string& name, Size size) {
  auto view = std::make_shared<StandInView>(size);
  view->setIdentifier(name);
  return view;
}

// A single-line label: its height holds at 1000 both ways, as the platform's
// text field does.
inline std::shared_ptr<StandInView> makeLabel(const std::string& name, Size size) {
  auto label = makeStandIn(name, size);
  label->setContentHuggingPriority(1000, LayoutConstraintOrientation::Vertical);
  label->setContentCompressionResistancePriority(1000, LayoutConstraintOrientation::Vertical);
  return label;
}

// Copies share the same views and constraints, since those members are shared pointers; only
// `width` is separate.
struct WidgetTree {
  std::shared_ptr<View> root;
  std::shared_ptr<StandInView> titleLabel, artistLabel, albumLabel;
  std::shared_ptr<StandInView> albumArt;
  std::shared_ptr<StandInView> prevButton, playButton, pauseButton, nextButton;
  std::shared_ptr<StandInView> elapsedLabel, remainingLabel, seekSlider;
  std::shared_ptr<View> clippedLabelHolder;

  // A position row's constant is the distance from the holder's left edge to the label's: -37.5
  // shifts the label that far left. The two rows for the buttons on top and centred belong to the
  // idle layout and are switched together.
  std::shared_ptr<LayoutConstraint> titlePositionConstraint, artistPositionConstraint,
      albumPositionConstraint, buttonsOnTopConstraint, buttonsCenteredConstraint;
  // Rows 4 and 21, the two that may give way.
  std::shared_ptr<LayoutConstraint> buttonsBelowHolderConstraint, buttonsAtHolderConstraint;

  // Changing this does nothing to the root's frame until the next `layOut`.
  double width = 0;

  // Builds the tree in a root of the given width and installs the rows in
  // their order; nothing is laid out yet.
  static WidgetTree make(double rootWidth) {
    WidgetTree t;
    t.width = rootWidth;
    t.root = std::make_shared<View>();
    t.root->setIdentifier("root");
    t.root->setFrame(Rect(0, 0, rootWidth, 0));

    t.titleLabel = makeLabel("titleLabel", {100, 17});
    t.artistLabel = makeLabel("artistLabel", {80, 15});
    t.albumLabel = makeLabel("albumLabel", {60, 15});
    // The art has no size of its own; the 86 is given twice below, once for its width and once for
    // its height.
    t.albumArt = makeStandIn("albumArt", {kViewNoIntrinsicMetric, kViewNoIntrinsicMetric});
    t.prevButton = makeStandIn("prevButton", {27, 26});
    t.playButton = makeStandIn("playButton", {16, 26});
    t.pauseButton = makeStandIn("pauseButton", {16, 26});
    t.pauseButton->setHidden(true);
    t.nextButton = makeStandIn("nextButton", {27, 26});
    t.elapsedLabel = makeLabel("elapsedLabel", {26, 17});
    t.remainingLabel = makeLabel("remainingLabel", {26, 17});
    // With both label widths held, the slider is the one part of the time row that can give: at
    // 320 it gets 320 - 32 - 26 - 6 - 6 - 26 - 19 = 205.
    for (const auto& label : {t.elapsedLabel, t.remainingLabel}) {
      label->setContentHuggingPriority(1000, LayoutConstraintOrientation::Horizontal);
      label->setContentCompressionResistancePriority(1000, LayoutConstraintOrientation::Horizontal);
    }
    // A horizontal slider's height is its control size's, held at 1000 like a
    // label's: at 750 the idle layout's row 22 would squeeze it rather than
    // let the 999 row 4 give way.
    t.seekSlider = makeLabel("seekSlider", {kViewNoIntrinsicMetric, 15});
    t.seekSlider->setContentHuggingPriority(250, LayoutConstraintOrientation::Horizontal);
    t.clippedLabelHolder = std::make_shared<View>();
    t.clippedLabelHolder->setIdentifier("clippedLabelHolder");
    t.clippedLabelHolder->setWantsLayer(true);
    // A label wider than the holder keeps its full width, so the layer has to cut off what sticks
    // out.
    t.clippedLabelHolder->layer()->setMasksToBounds(true);

    // The keys are the names used in the format strings below and must match them. The root is not
    // listed: the formats reach it as `|`, the superview.
    const LayoutViews views = {
        {"artistLabel", t.artistLabel},
        {"albumLabel", t.albumLabel},
        {"titleLabel", t.titleLabel},
        {"albumArt", t.albumArt},
        {"prevButton", t.prevButton},
        {"playButton", t.playButton},
        {"nextButton", t.nextButton},
        {"seekSlider", t.seekSlider},
        {"elapsedLabel", t.elapsedLabel},
        {"remainingLabel", t.remainingLabel},
        {"clippedLabelHolder", t.clippedLabelHolder},
        {"pauseButton", t.pauseButton},
    };
    const LayoutMetrics metrics = {
        {"gapTitleArtist", 4.0f}, {"gapArtistAlbum", -1.0f}, {"albumSize", 86.0f}};
    // Autoresizing is turned off, or rows derived from each view's current frame would compete
    // with the ones below. The root is not in the map and so keeps the frame it is given.
    for (const auto& [name, view] : views) {
      view->setTranslatesAutoresizingMaskIntoConstraints(false);
      t.root->addSubview(view);
    }
    // Must come after the loop above, which put the labels in the root; adding them here moves
    // them. Their frames are then relative to the holder, so the title's y is 0 while it lies at
    // 45 in the root.
    for (const auto& label : {t.titleLabel, t.albumLabel, t.artistLabel}) {
      t.clippedLabelHolder->addSubview(label);
    }

    using A = LayoutAttribute;
    // Makes `a`'s attribute equal `b`'s plus the constant. Y grows downwards, so a positive
    // constant on a top edge means lower.
    auto single = [](const std::shared_ptr<View>& a, A attrA, const std::shared_ptr<View>& b,
                     A attrB, double constant) {
      return LayoutConstraint::constraintWithItem(a, attrA, LayoutRelation::Equal, b, attrB, 1.0,
                                                  constant);
    };
    auto& root = *t.root;
    // Each call that adds rows from here on counts as one row, which gives the numbers 1 to 23
    // used in the comments.
    root.addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        "[albumArt(==albumSize)]-16-[clippedLabelHolder]-30-|", 0, metrics, views));
    root.addConstraint(single(t.titleLabel, A::Top, t.albumArt, A::Top, 4.0));
    root.addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        "V:[titleLabel]-(==gapTitleArtist)-[artistLabel]-(==gapArtistAlbum)-[albumLabel]", 0,
        metrics, views));
    t.buttonsBelowHolderConstraint =
        single(t.prevButton, A::Top, t.clippedLabelHolder, A::Bottom, 7.0);
    // Set before the row is added, so it is not required at any time while installed. As a
    // required row it would contradict the idle layout, which puts the button at 18 where this one
    // asks for 102.
    t.buttonsBelowHolderConstraint->setPriority(999);
    root.addConstraint(t.buttonsBelowHolderConstraint);
    // Ties the content to the root's bottom and so gives the fitting height: 102 + 26 + 18 = 146
    // in the track layout.
    root.addConstraints(
        LayoutConstraint::constraintsWithVisualFormat("V:[prevButton]-18-|", 0, {}, views));
    // Only prevButton has vertical rows of its own; the centre alignment is what places the other
    // two.
    root.addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        "[prevButton(==27)]-15-[playButton(==16)]-15-[nextButton(==27)]",
        kLayoutFormatAlignAllCenterY, {}, views));
    root.addConstraint(single(t.pauseButton, A::Left, t.playButton, A::Left, 0));
    root.addConstraint(single(t.pauseButton, A::Right, t.playButton, A::Right, 0));
    root.addConstraint(single(t.pauseButton, A::Bottom, t.playButton, A::Bottom, 0));
    root.addConstraint(single(t.pauseButton, A::Top, t.playButton, A::Top, 0));
    root.addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        "V:|-16-[elapsedLabel]-8-[albumArt(==albumSize)]", 0, metrics, views));
    root.addConstraint(single(t.albumArt, A::Left, t.elapsedLabel, A::Left, 2.0));
    root.addConstraints(LayoutConstraint::constraintsWithVisualFormat(
        "|-32-[elapsedLabel]-6-[seekSlider]-6-[remainingLabel]-19-|", 0, {}, views));
    root.addConstraint(single(t.elapsedLabel, A::CenterY, t.seekSlider, A::CenterY, -1.0));
    root.addConstraint(single(t.remainingLabel, A::CenterY, t.seekSlider, A::CenterY, -1.0));
    t.titlePositionConstraint = single(t.titleLabel, A::Left, t.clippedLabelHolder, A::Left, 0);
    root.addConstraint(t.titlePositionConstraint);
    t.artistPositionConstraint = single(t.artistLabel, A::Left, t.clippedLabelHolder, A::Left, 0);
    root.addConstraint(t.artistPositionConstraint);
    t.albumPositionConstraint = single(t.albumLabel, A::Left, t.clippedLabelHolder, A::Left, 0);
    root.addConstraint(t.albumPositionConstraint);
    // The holder has no intrinsic height, so these two rows wrap it around the labels, 45 to 95.
    // Nothing wraps its width.
    root.addConstraint(single(t.clippedLabelHolder, A::Top, t.titleLabel, A::Top, 0));
    root.addConstraint(single(t.clippedLabelHolder, A::Bottom, t.albumLabel, A::Bottom, 0));
    t.buttonsAtHolderConstraint = single(t.clippedLabelHolder, A::Left, t.prevButton, A::Left, 0);
    t.buttonsAtHolderConstraint->setPriority(999);
    root.addConstraint(t.buttonsAtHolderConstraint);
    // Rows 22 and 23 keep the default priority, required, so they win over the 999 rows when
    // active. They are switched off right after being added, which leaves a new tree in the track
    // layout.
    t.buttonsOnTopConstraint = single(t.seekSlider, A::Top, t.prevButton, A::Top, 0);
    root.addConstraint(t.buttonsOnTopConstraint);
    t.buttonsOnTopConstraint->setActive(false);
    t.buttonsCenteredConstraint = single(t.playButton, A::CenterX, t.root, A::CenterX, 0);
    root.addConstraint(t.buttonsCenteredConstraint);
    t.buttonsCenteredConstraint->setActive(false);
    return t;
  }

  // Frames stay as they were until the next `layOut`, which also has to find a new root height:
  // 146 becomes 62 when going idle.
  void setIdle(bool idle) {
    buttonsOnTopConstraint->setActive(idle);
    buttonsCenteredConstraint->setActive(idle);
  }

  // What the host does: the root keeps width W and takes the height its
  // content needs, then the tree is laid out.
  void layOut() {
    // The height is settled first because a root of another height would stretch or squeeze the
    // button between its top and the root's bottom.
    root->setFrame(Rect(0, 0, width, root->fittingSize().height));
    root->layoutSubtreeIfNeeded();
  }
};

// A frame in the root's coordinates.
inline Rect frameInRoot(const View& view) {
  Rect frame = view.frame();
  // Stops before the root, so the root's own origin is not added; the root itself comes back with
  // its frame unchanged. For the title at 320 this adds the holder's 136 and 45 to 0 and 0.
  for (auto parent = view.superview(); parent && parent->superview();
       parent = parent->superview()) {
    frame.origin.x += parent->frame().x();
    frame.origin.y += parent->frame().y();
  }
  return frame;
}

}  // namespace appkit::standin
