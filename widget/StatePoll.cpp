#include "widget/StatePoll.h"

#include <algorithm>

#include "widget/ArtworkDate.h"
#include "widget/PlayerLink.h"

namespace widget {

std::optional<StatePoll::Applied> StatePoll::stateToApply(
    const foundation::ContainerDirectory* container) {
  PolledState polled{playbackStateData(container, false), holdBack_.fieldsHeldNow(),
                     holdBack_.ignoreUpdatesUntil()};
  // The same bytes with the same fields held back, and no action since,
  // apply exactly what the last tick applied: doing it again changes nothing.
  if (polled == lastPolled_) return std::nullopt;

  Applied applied;
  applied.values = decodePlaybackState(polled.bytes);
  if (polled.heldBack) {
    const auto& held = *polled.heldBack;
    applied.values = foundation::filteredDictionary(
        applied.values, [&held](const std::string& key, const foundation::JSONValue&) {
          return std::find(held.begin(), held.end(), key) == held.end();
        });
  }
  lastPolled_ = std::move(polled);
  return applied;
}

bool StatePoll::artworkToLoad(const foundation::ContainerDirectory* container) {
  return ArtworkDate::shared().loadsArtworkAt(playbackImageModificationDate(container));
}

}  // namespace widget
