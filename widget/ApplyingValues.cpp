// Turning one set of playback values into what the widget shows.
#include <algorithm>
#include <cmath>
#include "platform/appkit/AnimationContext.h"

#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/images/Image.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "protocol/Contract.h"
#include "widget/PlayerLink.h"
#include "widget/TodayViewController.h"

namespace widget {

// The image layer refuses, and scales to, exactly what the contract says.
static_assert(appkit::kMaxDecodedImagePixels == protocol::kMaxArtworkPixels);
static_assert(appkit::kMaxJPEGScans == protocol::kMaxArtworkJPEGScans);
static_assert(appkit::kMaxArtworkPixelSide == protocol::kArtworkLongestSide);

namespace {

// A member of another JSON type than the player writes counts as absent.
std::optional<std::string> stringMember(const std::optional<PlaybackValues>& values,
                                        const char* key) {
  return values ? values->stringForKey(key) : std::nullopt;
}

std::optional<float> numberMember(const std::optional<PlaybackValues>& values, const char* key) {
  if (!values) return std::nullopt;
  const auto value = values->objectForKey(key);
  if (!value || !value->isDouble()) return std::nullopt;
  return values->floatForKey(key);
}

std::optional<bool> truthMember(const std::optional<PlaybackValues>& values, const char* key) {
  if (!values) return std::nullopt;
  const auto value = values->objectForKey(key);
  if (!value || !(value->isBool() || value->isDouble())) return std::nullopt;
  return values->boolForKey(key);
}

bool isNonEmpty(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

void TodayViewController::setPlaying(bool playing) {
  _playing = playing;
  playButton->setHidden(playing);
  pauseButton->setHidden(!_playing);
}

void TodayViewController::updateWithValues(const std::optional<PlaybackValues>& values,
                                           bool animateIfNeeded,
                                           const CompletionHandler& completionHandler) {
  const auto artist = stringMember(values, protocol::kArtistKey);
  const auto album = stringMember(values, protocol::kAlbumKey);
  const auto title = stringMember(values, protocol::kTitleKey);

  // The layout is set on every call, whether or not the choice changed.
  const bool trackLayout = values && (isNonEmpty(artist) || isNonEmpty(album) || isNonEmpty(title));
  buttonsOnTopConstraint->setActive(!trackLayout);
  buttonsCenteredConstraint->setActive(!trackLayout);
  for (const auto& view : std::initializer_list<std::shared_ptr<appkit::View>>{
           seekSlider, elapsedLabel, remainingLabel, albumArt}) {
    view->setHidden(!trackLayout);
  }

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

  struct TrackLine {
    const std::optional<std::string>& value;
    const std::shared_ptr<appkit::TextField>& label;
    const std::shared_ptr<appkit::LayoutConstraint>& positionConstraint;
    std::optional<std::string>& remembered;
  };
  for (const TrackLine& line :
       {TrackLine{artist, artistLabel, artistPositionConstraint, currentArtist},
        TrackLine{album, albumLabel, albumPositionConstraint, currentAlbum},
        TrackLine{title, titleLabel, titlePositionConstraint, currentTitle}}) {
    // Compared with what was last handed to scrolling, never with the label's
    // text, which a pass doubles. An unchanged line is not touched at all.
    const bool changed = !line.remembered || !line.value || *line.remembered != *line.value;
    if (!changed) continue;
    line.label->setStringValue(line.value.value_or(""));
    line.positionConstraint->setConstant(0.0);
    stopScrolling(line.label);
    if (animateIfNeeded) {
      line.remembered = line.value;
      scrollField(line.label);
    }
  }

  if (elapsed) elapsedLabel->setStringValue(*elapsed);
  if (remaining) remainingLabel->setStringValue(*remaining);
  if (ratio) seekSlider->setFloatValue(*ratio);

  if (completionHandler) completionHandler(UpdateResult::NewData);
}

void TodayViewController::updateImage(const std::optional<foundation::Data>& data) {
  albumArt->setImage(data ? appkit::Image::initWithData(*data) : nullptr);
}

namespace {
// The pixels the artwork view shows on its long side at its window's scale:
// no more are decoded. Before the view has a size or a window, the decoder's
// own bound.
int artworkPixelSide(const appkit::ImageView& view) {
  const auto window = view.window();
  const double scale = window ? window->backingScaleFactor() : 0.0;
  const double side = std::max(view.frame().width(), view.frame().height());
  if (!(scale > 0.0) || !(side > 0.0)) return appkit::kMaxArtworkPixelSide;
  return std::clamp(static_cast<int>(std::ceil(side * scale)), 1, appkit::kMaxArtworkPixelSide);
}
}  // namespace

void TodayViewController::updateImage(const std::shared_ptr<const foundation::ReadableFile>& file) {
  albumArt->setImage(
      file ? appkit::Image::initWithContentsOfFile(
                 file, {kMaxArtworkFileLength, artworkPixelSide(*albumArt), artworkDecodes})
           : nullptr);
}

}  // namespace widget
