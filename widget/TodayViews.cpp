#include "widget/TodayViews.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/controls/ButtonCell.h"
#include "platform/appkit/drawing/Font.h"
#include "platform/appkit/images/Image.h"
#include "widget/ConstraintRows.h"
#include "widget/views/TodayPalette.h"

namespace widget {

using appkit::Button;
using appkit::Font;
using appkit::Image;
using appkit::LayoutConstraintOrientation;
using appkit::TextField;

namespace {

std::shared_ptr<TextField> makePlainLabel() {
  auto label = std::make_shared<TextField>();
  label->setBezeled(false);
  label->setBordered(false);
  label->setEditable(false);
  label->setDrawsBackground(false);
  return label;
}

std::shared_ptr<Button> makeButton(const std::string& imageName) {
  auto button = std::make_shared<Button>();
  button->setBordered(false);
  button->setImage(Image::imageNamed(imageName));
  button->setAlternateImage(Image::imageNamed(imageName + "_pushed"));
  button->cell()->setHighlightsBy(appkit::kContentsCellMask);
  return button;
}

std::shared_ptr<TextField> makeTimeLabel() {
  auto label = std::make_shared<TextField>();
  label->setBordered(false);
  label->setBezeled(false);
  label->setEditable(false);
  label->setContentHuggingPriority(1000, LayoutConstraintOrientation::Horizontal);
  label->setContentCompressionResistancePriority(1000, LayoutConstraintOrientation::Horizontal);
  return label;
}

}  // namespace

void TodayViews::makeTrackLabels() {
  // Rasterized, so that a marquee pass moves a cached bitmap. Their greys
  // follow the window's look (device white 238, 238 and 139 in the dark one).
  titleLabel = makePlainLabel();
  titleLabel->setFont(Font::fontWithName("HelveticaNeue-Medium", 13.5));
  titleLabel->setWantsLayer(true);
  titleLabel->layer()->setShouldRasterize(true);
  titleLabel->setTextColor(views::todayTitleColor());

  artistLabel = makePlainLabel();
  artistLabel->setFont(Font::systemFontOfSize(12.5));
  artistLabel->setWantsLayer(true);
  artistLabel->layer()->setShouldRasterize(true);
  artistLabel->setTextColor(views::todayArtistColor());

  albumLabel = makePlainLabel();
  albumLabel->setFont(Font::systemFontOfSize(12.5));
  albumLabel->setWantsLayer(true);
  albumLabel->layer()->setShouldRasterize(true);
  albumLabel->setTextColor(views::todayAlbumColor());
}

void TodayViews::makeContentViews() {
  albumArt = std::make_shared<appkit::ImageView>();
  albumArt->setImageScaling(appkit::ImageScaling::ProportionallyUpOrDown);

  prevButton = makeButton("ncprev");
  playButton = makeButton("ncplay");
  playButton->cell()->setImageScaling(appkit::ImageScaling::None);
  pauseButton = makeButton("ncpause");
  pauseButton->cell()->setImageScaling(appkit::ImageScaling::None);
  pauseButton->setHidden(true);
  nextButton = makeButton("ncnext");

  elapsedLabel = makeTimeLabel();
  remainingLabel = makeTimeLabel();

  seekSlider = std::make_shared<views::TodaySlider>();
  seekSlider->setContinuous(true);
  seekSlider->setHidden(false);
  seekSlider->setControlSize(appkit::ControlSize::Mini);
  seekSlider->setContentHuggingPriority(250, LayoutConstraintOrientation::Horizontal);

  // Cuts the labels off at its edges, also while a pass moves one left.
  clippedLabelHolder = std::make_shared<appkit::View>();
  clippedLabelHolder->setWantsLayer(true);
  clippedLabelHolder->layer()->setMasksToBounds(true);
  clippedLabelHolder->setTranslatesAutoresizingMaskIntoConstraints(false);
}

void TodayViews::placeIn(const std::shared_ptr<appkit::View>& root) {
  const std::vector<std::shared_ptr<TextField>> trackLabels = {titleLabel, albumLabel, artistLabel};
  // The names the visual format strings use, and the views' identifiers.
  const appkit::LayoutViews named = {
      {"artistLabel", artistLabel},
      {"albumLabel", albumLabel},
      {"titleLabel", titleLabel},
      {"albumArt", albumArt},
      {"prevButton", prevButton},
      {"playButton", playButton},
      {"nextButton", nextButton},
      {"seekSlider", seekSlider},
      {"elapsedLabel", elapsedLabel},
      {"remainingLabel", remainingLabel},
      {"clippedLabelHolder", clippedLabelHolder},
      {"pauseButton", pauseButton},
  };
  const appkit::LayoutMetrics metrics = {
      {"gapTitleArtist", 4.0f}, {"gapArtistAlbum", -1.0f}, {"albumSize", 86.0f}};

  for (const auto& [name, content] : named) {
    content->setIdentifier(name);
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(content);
  }
  for (const auto& label : trackLabels) clippedLabelHolder->addSubview(label);

  const KeptConstraints kept = installConstraintRows(root, *this, named, metrics);
  titlePositionConstraint = kept.titlePosition;
  artistPositionConstraint = kept.artistPosition;
  albumPositionConstraint = kept.albumPosition;
  buttonsOnTopConstraint = kept.buttonsOnTop;
  buttonsCenteredConstraint = kept.buttonsCentered;
}

void TodayViews::describeControls() {
  using Key = appkit::KeyEvent::Key;
  // Tab's order: the buttons from left to right, then the slider above them.
  // Only one of play and pause is shown at a time; the hidden one is passed.
  prevButton->setNextKeyView(playButton);
  playButton->setNextKeyView(pauseButton);
  pauseButton->setNextKeyView(nextButton);
  nextButton->setNextKeyView(seekSlider);

  // Most keyboards' one play key sends "play" on this desktop, which every
  // player takes as play or pause; only the shown button of the two acts.
  prevButton->setKeyEquivalents({Key::MediaPrevious});
  playButton->setKeyEquivalents({Key::MediaPlay, Key::MediaPlayPause});
  pauseButton->setKeyEquivalents({Key::MediaPlay, Key::MediaPause, Key::MediaPlayPause});
  nextButton->setKeyEquivalents({Key::MediaNext});

  prevButton->setAccessibilityLabel("Previous track");
  playButton->setAccessibilityLabel("Play");
  pauseButton->setAccessibilityLabel("Pause");
  nextButton->setAccessibilityLabel("Next track");
  seekSlider->setAccessibilityLabel("Seek position");
  // The views live as long as the controller that holds this, and its timers
  // hold the controller: the slider may ask back without holding anything.
  seekSlider->setAccessibilityValueDescriptionProvider([this] { return knobTime().words; });
  // Its value reads in seconds of the track where the length is known.
  seekSlider->setAccessibilityValueSpanProvider([this]() -> std::optional<double> {
    const auto length = knobTime().lengthSeconds;
    if (!length || *length <= 0) return std::nullopt;
    return static_cast<double>(*length);
  });
}

void TodayViews::showTrackLayout(bool trackLayout) {
  buttonsOnTopConstraint->setActive(!trackLayout);
  buttonsCenteredConstraint->setActive(!trackLayout);
  for (const auto& view : std::initializer_list<std::shared_ptr<appkit::View>>{
           seekSlider, elapsedLabel, remainingLabel, albumArt}) {
    view->setHidden(!trackLayout);
  }
}

KnobTime TodayViews::knobTime() const {
  const double span = seekSlider->maxValue() - seekSlider->minValue();
  const double fraction =
      span > 0.0 ? (seekSlider->doubleValue() - seekSlider->minValue()) / span : 0.0;
  // The labels show the player's own times, held back or not: the track's
  // length is theirs. Read here, never written.
  const auto shown = [](const TextField& label) {
    std::string text = label.stringValue();
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
  };
  return knobTimeAt(fraction, shown(*elapsedLabel), shown(*remainingLabel));
}

}  // namespace widget
