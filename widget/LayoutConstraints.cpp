// The widget's whole geometry, installed on the root view in order.
// Five are kept in fields because the controller changes them later.
#include "widget/TodayViewController.h"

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

void TodayViewController::installConstraints(const appkit::LayoutViews& views,
                                             const appkit::LayoutMetrics& metrics) {
  using A = LayoutAttribute;
  const auto root = view();
  auto format = [&](const char* text, appkit::LayoutFormatOptions options,
                    const appkit::LayoutMetrics& formatMetrics) {
    root->addConstraints(
        LayoutConstraint::constraintsWithVisualFormat(text, options, formatMetrics, views));
  };

  // The art's width, and the holder's span from it to the right edge.
  format("[albumArt(==albumSize)]-16-[clippedLabelHolder]-30-|", 0, metrics);
  // The title level with the art's top.
  root->addConstraint(single(titleLabel, A::Top, albumArt, A::Top, 4.0));
  // The three track lines, one below the other.
  format("V:[titleLabel]-(==gapTitleArtist)-[artistLabel]-(==gapArtistAlbum)-[albumLabel]", 0,
         metrics);
  // The buttons below the lines; gives way in the idle layout, when the buttons rise to the
  // slider's row.
  auto buttonsBelowHolder = single(prevButton, A::Top, clippedLabelHolder, A::Bottom, 7.0);
  buttonsBelowHolder->setPriority(999);
  root->addConstraint(buttonsBelowHolder);
  // The buttons' row above the bottom edge.
  format("V:[prevButton]-18-|", 0, {});
  // The three buttons side by side, on one centre line.
  format("[prevButton(==27)]-15-[playButton(==16)]-15-[nextButton(==27)]",
         appkit::kLayoutFormatAlignAllCenterY, {});
  // The pause button lies exactly on the play button.
  root->addConstraint(single(pauseButton, A::Left, playButton, A::Left, 0));
  root->addConstraint(single(pauseButton, A::Right, playButton, A::Right, 0));
  root->addConstraint(single(pauseButton, A::Bottom, playButton, A::Bottom, 0));
  root->addConstraint(single(pauseButton, A::Top, playButton, A::Top, 0));
  // The time row at the top, the art below it.
  format("V:|-16-[elapsedLabel]-8-[albumArt(==albumSize)]", 0, metrics);
  // The art under the elapsed time.
  root->addConstraint(single(albumArt, A::Left, elapsedLabel, A::Left, 2.0));
  // The time row across: elapsed, the slider, remaining.
  format("|-32-[elapsedLabel]-6-[seekSlider]-6-[remainingLabel]-19-|", 0, {});
  // The times a point above the slider's centre.
  root->addConstraint(single(elapsedLabel, A::CenterY, seekSlider, A::CenterY, -1.0));
  root->addConstraint(single(remainingLabel, A::CenterY, seekSlider, A::CenterY, -1.0));
  // The marquee's labels, set back to 0 when a value changes.
  titlePositionConstraint = single(titleLabel, A::Left, clippedLabelHolder, A::Left, 0);
  root->addConstraint(titlePositionConstraint);
  artistPositionConstraint = single(artistLabel, A::Left, clippedLabelHolder, A::Left, 0);
  root->addConstraint(artistPositionConstraint);
  albumPositionConstraint = single(albumLabel, A::Left, clippedLabelHolder, A::Left, 0);
  root->addConstraint(albumPositionConstraint);
  // The holder spans the three lines.
  root->addConstraint(single(clippedLabelHolder, A::Top, titleLabel, A::Top, 0));
  root->addConstraint(single(clippedLabelHolder, A::Bottom, albumLabel, A::Bottom, 0));
  // The holder's left edge over the buttons'; gives way in the idle layout, when the buttons are
  // centred.
  auto buttonsAtHolder = single(clippedLabelHolder, A::Left, prevButton, A::Left, 0);
  buttonsAtHolder->setPriority(999);
  root->addConstraint(buttonsAtHolder);
  // The idle layout's pair, installed and at once taken out again, so
  // that the widget starts in the track layout.
  buttonsOnTopConstraint = single(seekSlider, A::Top, prevButton, A::Top, 0);
  root->addConstraint(buttonsOnTopConstraint);
  buttonsOnTopConstraint->setActive(false);
  buttonsCenteredConstraint = single(playButton, A::CenterX, root, A::CenterX, 0);
  root->addConstraint(buttonsCenteredConstraint);
  buttonsCenteredConstraint->setActive(false);
}

}  // namespace widget
