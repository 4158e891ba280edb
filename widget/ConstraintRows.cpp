#include "widget/ConstraintRows.h"

#include "widget/TodayViews.h"

namespace widget {

using appkit::LayoutAttribute;
using appkit::LayoutConstraint;
using appkit::View;

namespace {

std::shared_ptr<LayoutConstraint> single(const std::shared_ptr<View>& first,
                                         LayoutAttribute firstAttribute,
                                         const std::shared_ptr<View>& second,
                                         LayoutAttribute secondAttribute, double constant) {
  return LayoutConstraint::constraintWithItem(first, firstAttribute, appkit::LayoutRelation::Equal,
                                              second, secondAttribute, 1.0, constant);
}

}  // namespace

KeptConstraints installConstraintRows(const std::shared_ptr<View>& root, const TodayViews& v,
                                      const appkit::LayoutViews& named,
                                      const appkit::LayoutMetrics& metrics) {
  using A = LayoutAttribute;
  auto format = [&](const char* text, appkit::LayoutFormatOptions options,
                    const appkit::LayoutMetrics& formatMetrics) {
    root->addConstraints(
        LayoutConstraint::constraintsWithVisualFormat(text, options, formatMetrics, named));
  };
  KeptConstraints kept;

  // The art's width, and the holder's span from it to the right edge.
  format("[albumArt(==albumSize)]-16-[clippedLabelHolder]-30-|", 0, metrics);
  // The title level with the art's top.
  root->addConstraint(single(v.titleLabel, A::Top, v.albumArt, A::Top, 4.0));
  // The three track lines, one below the other.
  format("V:[titleLabel]-(==gapTitleArtist)-[artistLabel]-(==gapArtistAlbum)-[albumLabel]", 0,
         metrics);
  // The buttons below the lines; gives way in the idle layout, when the buttons rise to the
  // slider's row.
  auto buttonsBelowHolder = single(v.prevButton, A::Top, v.clippedLabelHolder, A::Bottom, 7.0);
  buttonsBelowHolder->setPriority(999);
  root->addConstraint(buttonsBelowHolder);
  // The buttons' row above the bottom edge.
  format("V:[prevButton]-18-|", 0, {});
  // The three buttons side by side, on one centre line.
  format("[prevButton(==27)]-15-[playButton(==16)]-15-[nextButton(==27)]",
         appkit::kLayoutFormatAlignAllCenterY, {});
  // The pause button lies exactly on the play button.
  root->addConstraint(single(v.pauseButton, A::Left, v.playButton, A::Left, 0));
  root->addConstraint(single(v.pauseButton, A::Right, v.playButton, A::Right, 0));
  root->addConstraint(single(v.pauseButton, A::Bottom, v.playButton, A::Bottom, 0));
  root->addConstraint(single(v.pauseButton, A::Top, v.playButton, A::Top, 0));
  // The time row at the top, the art below it.
  format("V:|-16-[elapsedLabel]-8-[albumArt(==albumSize)]", 0, metrics);
  // The art under the elapsed time.
  root->addConstraint(single(v.albumArt, A::Left, v.elapsedLabel, A::Left, 2.0));
  // The time row across: elapsed, the slider, remaining.
  format("|-32-[elapsedLabel]-6-[seekSlider]-6-[remainingLabel]-19-|", 0, {});
  // The times a point above the slider's centre.
  root->addConstraint(single(v.elapsedLabel, A::CenterY, v.seekSlider, A::CenterY, -1.0));
  root->addConstraint(single(v.remainingLabel, A::CenterY, v.seekSlider, A::CenterY, -1.0));
  // The marquee's labels, set back to 0 when a value changes.
  kept.titlePosition = single(v.titleLabel, A::Left, v.clippedLabelHolder, A::Left, 0);
  root->addConstraint(kept.titlePosition);
  kept.artistPosition = single(v.artistLabel, A::Left, v.clippedLabelHolder, A::Left, 0);
  root->addConstraint(kept.artistPosition);
  kept.albumPosition = single(v.albumLabel, A::Left, v.clippedLabelHolder, A::Left, 0);
  root->addConstraint(kept.albumPosition);
  // The holder spans the three lines.
  root->addConstraint(single(v.clippedLabelHolder, A::Top, v.titleLabel, A::Top, 0));
  root->addConstraint(single(v.clippedLabelHolder, A::Bottom, v.albumLabel, A::Bottom, 0));
  // The holder's left edge over the buttons'; gives way in the idle layout, when the buttons are
  // centred.
  auto buttonsAtHolder = single(v.clippedLabelHolder, A::Left, v.prevButton, A::Left, 0);
  buttonsAtHolder->setPriority(999);
  root->addConstraint(buttonsAtHolder);
  // The idle layout's pair, installed and at once taken out again, so
  // that the widget starts in the track layout.
  kept.buttonsOnTop = single(v.seekSlider, A::Top, v.prevButton, A::Top, 0);
  root->addConstraint(kept.buttonsOnTop);
  kept.buttonsOnTop->setActive(false);
  kept.buttonsCentered = single(v.playButton, A::CenterX, root, A::CenterX, 0);
  root->addConstraint(kept.buttonsCentered);
  kept.buttonsCentered->setActive(false);
  return kept;
}

}  // namespace widget
