#include "widget/TodayViewController.h"

#include <mutex>

#include "platform/appkit/AnimationContext.h"
#include "protocol/Contract.h"
#include "widget/CommandText.h"
#include "widget/MarqueePace.h"
#include "widget/PlayerLink.h"
#include "widget/views/ViewClasses.h"

namespace widget {

using foundation::Data;

notification_center::EdgeInsets TodayViewController::widgetMarginInsetsForProposedMarginInsets(
    notification_center::EdgeInsets) {
  // All spacing comes from the constraints; the content reaches the edges.
  return {};
}

void TodayViewController::stopScrolling(const std::shared_ptr<appkit::TextField>& label) {
  trackLines_.stopScrolling(label);
}

void TodayViewController::scrollField(const std::shared_ptr<appkit::TextField>& label) {
  trackLines_.scrollField(label);
}

void TodayViewController::setupRasterizationScale(foundation::Timer*) {
  trackLines_.setupRasterizationScale();
}

void TodayViewController::viewDidLoad() {
  views_.makeTrackLabels();

  // The labels are in no window yet; the timer catches the screen later.
  setupRasterizationScale(nullptr);
  foundation::Timer::scheduledTimerWithTimeInterval(
      2.0, self(), &TodayViewController::setupRasterizationScale, true);

  views_.makeContentViews();
  connectControls();
  describeControls();
  views_.placeIn(view());

  foundation::Timer::scheduledTimerWithTimeInterval(0.5, self(), &TodayViewController::timer, true);
  foundation::Timer::scheduledTimerWithTimeInterval(kMarqueeStartDelay, self(),
                                                    &TodayViewController::startScrolling, false);
}

void TodayViewController::startScrolling(foundation::Timer*) {
  trackLines_.startScrolling();
}

void TodayViewController::timer(foundation::Timer*) {
  // One check that the container is still in place serves both reads.
  const auto container = sharedContainer();
  if (auto applied = poll_.stateToApply(container.get())) {
    shownPlayer_.follow(applied->values);
    updateWithValues(applied->values, true, nullptr);
  }
  // Asked anew each tick, of the container as checked above.
  if (poll_.artworkToLoad(container.get())) updateImage();
}

void TodayViewController::updateImage() {
  // Only the header is read here; the whole file on the artwork's worker.
  updateImage(playbackImageFile());
}

void TodayViewController::widgetPerformUpdateWithCompletionHandler(
    CompletionHandler completionHandler) {
  const Data current = playbackStateData(false).value_or(Data::data());
  const Data last = playbackStateData(true).value_or(Data::data());
  if (current.isEqualToData(last)) {
    if (completionHandler) completionHandler(UpdateResult::NoData);
    return;
  }
  // The host's path applies every field and reloads the artwork regardless.
  updateImage();
  updateWithData(current, false, completionHandler);
}

void TodayViewController::setPlaying(bool playing) {
  transport_.setPlaying(playing);
}

void TodayViewController::updateWithData(const Data& data, bool animateIfNeeded,
                                         const CompletionHandler& completionHandler) {
  // What it applies is not what the poll last applied.
  poll_.forgetLastApplied();
  const auto values = decodePlaybackState(data);
  shownPlayer_.follow(values);
  updateWithValues(values, animateIfNeeded, completionHandler);
}

void TodayViewController::updateWithValues(const std::optional<PlaybackValues>& values,
                                           bool animateIfNeeded,
                                           const CompletionHandler& completionHandler) {
  const TrackLines::Values lines{stringMember(values, protocol::kArtistKey),
                                 stringMember(values, protocol::kAlbumKey),
                                 stringMember(values, protocol::kTitleKey)};
  const auto nonEmpty = [](const std::optional<std::string>& text) {
    return text && !text->empty();
  };

  // The layout is set on every call, whether or not the choice changed.
  views_.showTrackLayout(
      values && (nonEmpty(lines.artist) || nonEmpty(lines.album) || nonEmpty(lines.title)));
  // On the poll's path the layout switch moves the views over 0.2 s; the
  // host's path leaves it to the next layout pass, without animation.
  if (animateIfNeeded) {
    appkit::AnimationContext::runAnimationGroup([this](appkit::AnimationContext& context) {
      context.setDuration(0.2);
      context.setAllowsImplicitAnimation(true);
      view()->layoutSubtreeIfNeeded();
    });
  }

  const auto elapsed = stringMember(values, protocol::kElapsedKey);
  const auto remaining = stringMember(values, protocol::kRemainingKey);
  const auto ratio = numberMember(values, protocol::kRatioKey);
  if (!values) {
    setPlaying(false);
  } else if (const auto playing = truthMember(values, protocol::kPlayingKey)) {
    setPlaying(*playing);
  }

  trackLines_.apply(lines, animateIfNeeded);

  if (elapsed) views_.elapsedLabel->setStringValue(*elapsed);
  if (remaining) views_.remainingLabel->setStringValue(*remaining);
  if (ratio) views_.seekSlider->setFloatValue(*ratio);

  if (completionHandler) completionHandler(UpdateResult::NewData);
}

void TodayViewController::updateImage(const std::optional<Data>& data) {
  artwork_.show(data);
}

void TodayViewController::updateImage(const std::shared_ptr<const foundation::ReadableFile>& file) {
  artwork_.show(file);
}

void TodayViewController::sliderSeek(const Sender& sender) {
  // The sender's value, not seekSlider's; none reads as zero.
  transport_.seek(sender ? sender->floatValue() : 0.0f);
}

void TodayViewController::prev(const Sender&) {
  transport_.previous();
}

void TodayViewController::togglePlay(const Sender&) {
  transport_.togglePlay();
}

void TodayViewController::next(const Sender&) {
  transport_.next();
}

void TodayViewController::commandApp(const std::string& command) {
  transport_.commandApp(command);
}

std::string TodayViewController::nowPlaying() const {
  return trackLines_.nowPlaying();
}

std::vector<appkit::MenuItem> TodayViewController::widgetMenuItems() {
  const std::weak_ptr<TodayViewController> weak = self();
  return shownPlayer_.menuItems([weak](const std::string& id) {
    if (const auto controller = weak.lock()) controller->choosePlayer(id);
  });
}

std::string TodayViewController::widgetAccessibilityDescription() {
  return shownPlayer_.description(transport_.isPlaying());
}

void TodayViewController::choosePlayer(const std::string& id) {
  commandApp(choosePlayerCommandText(id));
}

std::shared_ptr<TodayViewController> TodayViewController::self() {
  return std::static_pointer_cast<TodayViewController>(shared_from_this());
}

void TodayViewController::connectControls() {
  // The controls hold their target weakly; the timers keep it alive.
  const auto target = self();
  const auto connect = [&](appkit::Control& control,
                           void (TodayViewController::*action)(const Sender&)) {
    control.setTarget(target);
    control.setAction(action);
  };
  connect(*views_.prevButton, &TodayViewController::prev);
  connect(*views_.playButton, &TodayViewController::togglePlay);
  connect(*views_.pauseButton, &TodayViewController::togglePlay);
  connect(*views_.nextButton, &TodayViewController::next);
  connect(*views_.seekSlider, &TodayViewController::sliderSeek);
}

void TodayViewController::describeControls() {
  views_.describeControls();
  trackLines_.describeLabels();
  // The controller outlives its views (its timers hold it), so the views
  // may ask it back without holding it. A screen reader names the window by
  // what plays, and says it anew when that changes.
  view()->setAccessibilityWindowNameProvider([this] { return nowPlaying(); });
  // The artwork's tooltip names the player shown; a double click raises it.
  views_.albumArt->setToolTipProvider([this] { return widgetAccessibilityDescription(); });
  views_.albumArt->setDoubleClickAction([this] { commandApp(std::string(kCommandRaise)); });
}

void registerWidgetClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    views::registerViewClasses();
    notification_center::ViewControllerClassRegistry::shared().registerClass<TodayViewController>(
        "TodayViewController");
  });
}

}  // namespace widget
