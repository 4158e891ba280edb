// Building, styling and placing the widget's views, and starting its timers.
#include "platform/appkit/controls/ButtonCell.h"
#include "platform/appkit/drawing/Color.h"
#include "platform/appkit/drawing/Font.h"
#include "platform/appkit/images/Image.h"
#include "widget/MarqueePace.h"
#include "widget/TodayViewController.h"
#include "widget/views/TodayPalette.h"

using appkit::Button;
using appkit::Font;
using appkit::Image;
using appkit::LayoutConstraintOrientation;
using appkit::TextField;

namespace {

// Four switches leave only the text: no bezel, no border, no editing and no filled background
// behind it.
std::shared_ptr<TextField> makePlainLabel() {
  auto label = std::make_shared<TextField>();
  label->setBezeled(false);
  label->setBordered(false);
  label->setEditable(false);
  label->setDrawsBackground(false);
  return label;
}

}  // namespace

// The proposed insets are ignored; the empty braces give zero on all four sides, whatever the host
// offers.
notification_center::EdgeInsets TodayViewController::widgetMarginInsetsForProposedMarginInsets(
    notification_center::EdgeInsets) {
  // All spacing comes from the constraints; the content reaches the edges.
  return {};
}

// The colours set here are looked up by name when drawn, so a change of the window's look needs no
// second call. The texts come later, from the update path and from startScrolling.
void TodayViewController::makeTrackLabels() {
  // Rasterized, so that a marquee pass moves a cached bitmap. Their greys
  // follow the window's look (device white 238, 238 and 139 in the dark one).
  titleLabel = makePlainLabel();
  titleLabel->setFont(Font::fontWithName("HelveticaNeue-Medium", 13.5));
  // A view has no layer until it asks for one, so this has to come before layer() is used on the
  // next line.
  titleLabel->setWantsLayer(true);
  titleLabel->layer()->setShouldRasterize(true);
  titleLabel->setTextColor(todayTitleColor());

  artistLabel = makePlainLabel();
  artistLabel->setFont(Font::systemFontOfSize(12.5));
  artistLabel->setWantsLayer(true);
  artistLabel->layer()->setShouldRasterize(true);
  artistLabel->setTextColor(todayArtistColor());

  albumLabel = makePlainLabel();
  albumLabel->setFont(Font::systemFontOfSize(12.5));
  albumLabel->setWantsLayer(true);
  albumLabel->layer()->setShouldRasterize(true);
  albumLabel->setTextColor(todayAlbumColor());
}

// Only creates and configures the views; they join the view tree in viewDidLoad, which must
// therefore run this before it fills its table of views.
void TodayViewController::makeContentViews() {
  albumArt = std::make_shared<appkit::ImageView>();
  // Artwork grows or shrinks to fit but keeps its proportions, so a cover that is not square
  // leaves part of the view empty.
  albumArt->setImageScaling(appkit::ImageScaling::ProportionallyUpOrDown);

  auto makeButton = [this](void (TodayViewController::*action)(const Sender&),
                           const std::string& imageName) {
    auto button = std::make_shared<Button>();
    button->setTarget(self());
    button->setAction(action);
    button->setBordered(false);
    button->setImage(Image::imageNamed(imageName));
    // The pressed image is found by suffix: "ncprev" pairs with "ncprev_pushed". A new button
    // needs both images under such names.
    button->setAlternateImage(Image::imageNamed(imageName + "_pushed"));
    // While pressed, the cell shows its alternate image; without this mask the "_pushed" image
    // would not be tied to the press.
    button->cell()->setHighlightsBy(appkit::kContentsCellMask);
    return button;
  };
  prevButton = makeButton(&TodayViewController::prev, "ncprev");
  playButton = makeButton(&TodayViewController::togglePlay, "ncplay");
  playButton->cell()->setImageScaling(appkit::ImageScaling::None);
  pauseButton = makeButton(&TodayViewController::togglePlay, "ncpause");
  pauseButton->cell()->setImageScaling(appkit::ImageScaling::None);
  // Play and pause share one action and take turns being visible. Starting with pause hidden
  // matches a player that is not playing, until setPlaying decides.
  pauseButton->setHidden(true);
  nextButton = makeButton(&TodayViewController::next, "ncnext");

  auto makeTimeLabel = [] {
    auto label = std::make_shared<TextField>();
    label->setBordered(false);
    label->setBezeled(false);
    label->setEditable(false);
    // At 1000, a required priority, the label is neither stretched nor squeezed sideways. When
    // "9:59" becomes "10:00" it takes the extra width, and the slider, hugging at only 250, is the
    // one to give way.
    label->setContentHuggingPriority(1000, LayoutConstraintOrientation::Horizontal);
    label->setContentCompressionResistancePriority(1000, LayoutConstraintOrientation::Horizontal);
    return label;
  };
  elapsedLabel = makeTimeLabel();
  remainingLabel = makeTimeLabel();

  seekSlider = std::make_shared<TodaySlider>();
  // The action is sent during a drag as well as at its end, so one drag can call sliderSeek many
  // times, each call sending a seek and holding the position and times back anew.
  seekSlider->setContinuous(true);
  seekSlider->setTarget(self());
  seekSlider->setAction(&TodayViewController::sliderSeek);
  seekSlider->setHidden(false);
  seekSlider->setControlSize(appkit::ControlSize::Mini);
  seekSlider->setContentHuggingPriority(250, LayoutConstraintOrientation::Horizontal);

  // Cuts the labels off at its edges, also while a pass moves one left.
  clippedLabelHolder = std::make_shared<appkit::View>();
  // Clipping is a setting of the layer, so the layer is requested first. The holder's width is
  // also what scrollField measures a text against.
  clippedLabelHolder->setWantsLayer(true);
  clippedLabelHolder->layer()->setMasksToBounds(true);
  clippedLabelHolder->setTranslatesAutoresizingMaskIntoConstraints(false);
}

// The order follows what each step needs: labels before the first call on them, every view before
// the table that copies its pointer, the tree before the constraints, and the polling last because
// its ticks write into the views.
void TodayViewController::viewDidLoad() {
  makeTrackLabels();

  // The labels are in no window yet; the timer catches the screen later.
  setupRasterizationScale(nullptr);
  foundation::Timer::scheduledTimerWithTimeInterval(
      2.0, self(), &TodayViewController::setupRasterizationScale, true);

  makeContentViews();
  describeControls();
  describeShownPlayer();

  const std::vector<std::shared_ptr<TextField>> trackLabels = {titleLabel, albumLabel, artistLabel};
  // Each key serves twice: it becomes the view's identifier in the loop below, and it names the
  // view for installConstraints.
  const appkit::LayoutViews views = {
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
  // A gap of -1 is an overlap of one point, not a distance.
  const appkit::LayoutMetrics metrics = {
      {"gapTitleArtist", 4.0f}, {"gapArtistAlbum", -1.0f}, {"albumSize", 86.0f}};

  const auto root = view();
  for (const auto& [name, content] : views) {
    content->setIdentifier(name);
    // Otherwise the view's frame would be turned into constraints of its own, which could conflict
    // with those installed below.
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(content);
  }
  // The loop above put the labels directly under the root; adding them here moves them into the
  // holder, which is what clips them. It has to follow that loop, or the root would take them
  // back.
  for (const auto& label : trackLabels) clippedLabelHolder->addSubview(label);

  // Constraints between views need a common ancestor, so they wait until both loops have built the
  // tree.
  installConstraints(views, metrics);

  foundation::Timer::scheduledTimerWithTimeInterval(0.5, self(), &TodayViewController::timer, true);
  // Fires once: startScrolling writes the remembered values into the labels again and measures
  // each against the holder.
  foundation::Timer::scheduledTimerWithTimeInterval(kMarqueeStartDelay, self(),
                                                    &TodayViewController::startScrolling, false);
}
