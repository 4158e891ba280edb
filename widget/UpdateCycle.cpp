// The two ways in: the host's update request and the half-second poll.
#include <algorithm>

#include "platform/foundation/Date.h"
#include "widget/PlayerLink.h"
#include "widget/TodayViewController.h"

using foundation::ComparisonResult;
using foundation::Data;
using foundation::Date;

namespace {
// The artwork file's time at the poll's last load; process-wide by design.
std::optional<Date> lastImageModificationDate;
}  // namespace

void resetLastImageModificationDateForTesting() {
  lastImageModificationDate.reset();
}

void TodayViewController::timer(foundation::Timer*) {
  // One check that the container is still in place serves both reads.
  const auto container = sharedContainer();
  PolledState polled{playbackStateData(container.get(), false), holdBack.fieldsHeldNow(),
                     holdBack.ignoreUpdatesUntil};

  // The same bytes with the same fields held back, and no action since,
  // apply exactly what the last tick applied: doing it again changes nothing.
  if (polled != lastPolled_) {
    std::optional<PlaybackValues> values = decodePlaybackState(polled.bytes);
    playerList = PlayerList::fromValues(values);
    if (polled.heldBack) {
      const auto& held = *polled.heldBack;
      values = foundation::filteredDictionary(
          values, [&held](const std::string& key, const foundation::JSONValue&) {
            return std::find(held.begin(), held.end(), key) == held.end();
          });
    }
    updateWithValues(values, true, nullptr);
    lastPolled_ = std::move(polled);
  }

  // Asked anew each tick, of the container as checked above.
  const std::optional<Date> modificationDate = playbackImageModificationDate(container.get());
  if (modificationDate && lastImageModificationDate &&
      modificationDate->compare(*lastImageModificationDate) != ComparisonResult::Descending) {
    return;
  }
  lastImageModificationDate = modificationDate;
  updateImage();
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

void TodayViewController::updateWithData(const Data& data, bool animateIfNeeded,
                                         const CompletionHandler& completionHandler) {
  // What it applies is not what the poll last applied.
  lastPolled_.reset();
  const auto values = decodePlaybackState(data);
  playerList = PlayerList::fromValues(values);
  updateWithValues(values, animateIfNeeded, completionHandler);
}
