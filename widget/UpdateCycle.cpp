// The two ways in: the host's update request and the half-second poll.
#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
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
  std::optional<PlaybackValues> values = decodePlaybackState(playbackStateData(false));
  rememberWrittenTimes(values);

  if (ignoreUpdatesUntil) {
    const double remaining = *ignoreUpdatesUntil - foundation::Clock::current().monotonicNow();
    if (remaining > 0.0) {
      values = foundation::filteredDictionary(values, [this](const std::string& key,
                                                             const foundation::JSONValue&) {
        return std::find(ignoredFields.begin(), ignoredFields.end(), key) == ignoredFields.end();
      });
    }
  }

  updateWithValues(values, true, nullptr);

  // Asked on a URL made anew, so a container that moved is followed.
  std::optional<Date> modificationDate;
  if (const auto url = playbackImageURL()) {
    modificationDate = foundation::FileManager::defaultManager().modificationDateOfURL(*url);
  }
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
  const auto values = decodePlaybackState(data);
  rememberWrittenTimes(values);
  updateWithValues(values, animateIfNeeded, completionHandler);
}

void TodayViewController::rememberWrittenTimes(const std::optional<PlaybackValues>& values) {
  writtenElapsed = values ? values->stringForKey("elapsed") : std::nullopt;
  writtenRemaining = values ? values->stringForKey("remaining") : std::nullopt;
}
