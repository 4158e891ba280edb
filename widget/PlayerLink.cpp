/*
 * Locates the container shared with the player and reads the state and artwork files in it. State
 * bytes come through a container held open and go on to decodePlaybackState, which gives the key
 * map or none; artwork is read by a URL built afresh at each call. A container that cannot be
 * located passes through each step as none or null, so a caller need test only the last result.
 */
#include "widget/PlayerLink.h"

#include <string>
#include <variant>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"

namespace widget {

using foundation::ContainerDirectory;
using foundation::Data;
using foundation::Date;
using foundation::FileManager;
using foundation::URL;

const char* appGroupIdentifier() {
  return VESK_APP_GROUP;
}

std::optional<URL> sharedContainerURL() {
  return FileManager::defaultManager().containerURLForSecurityApplicationGroupIdentifier(
      appGroupIdentifier());
}

std::shared_ptr<const ContainerDirectory> sharedContainer() {
  return FileManager::defaultManager().containerDirectoryForSecurityApplicationGroupIdentifier(
      appGroupIdentifier());
}

std::optional<Data> playbackStateData(bool last) {
  // The temporary shared pointer lives until the full expression ends, so the raw pointer stays
  // valid throughout the read.
  return playbackStateData(sharedContainer().get(), last);
}

std::optional<Data> playbackStateData(const ContainerDirectory* container, bool last) {
  if (!container) return std::nullopt;
  return container->contentsOfFile(
      last ? protocol::kLastStateFileName : protocol::kCurrentStateFileName, kMaxStateFileLength);
}

std::optional<PlaybackValues> decodePlaybackState(const std::optional<Data>& data) {
  if (!data) return std::nullopt;
  auto decoded = foundation::JSONSerialization::JSONObjectWithData(*data);
  // A top-level array is valid JSON but no state record.
  if (!decoded || !std::holds_alternative<foundation::Dictionary>(*decoded)) return std::nullopt;
  // This get cannot throw, as the held type was checked above.
  return std::get<foundation::Dictionary>(std::move(*decoded));
}

std::optional<URL> playbackImageURL() {
  const auto container = sharedContainerURL();
  if (!container) return std::nullopt;
  return container->URLByAppendingPathComponent(protocol::kArtworkFileName);
}

std::optional<Date> playbackImageModificationDate(const ContainerDirectory* container) {
  if (!container) return std::nullopt;
  // Asked of the caller's container, so that one poll can take the date and the state from the
  // same directory.
  return container->modificationDateOfFile(protocol::kArtworkFileName);
}

std::optional<Data> playbackImageData() {
  const auto url = playbackImageURL();
  if (!url) return std::nullopt;
  return FileManager::defaultManager().contentsOfURL(*url, kMaxArtworkFileLength);
}

std::shared_ptr<foundation::ReadableFile> playbackImageFile() {
  const auto url = playbackImageURL();
  if (!url) return nullptr;
  return FileManager::defaultManager().fileForReadingURL(*url, kMaxArtworkFileLength);
}

}  // namespace widget
