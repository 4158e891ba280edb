#pragma once

#include <memory>
#include <optional>

#include "platform/appkit/images/ImageDecodeLane.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/ReadableFile.h"
#include "widget/TodayViews.h"

namespace widget {

// What the artwork view shows: a picture decoded from bytes, or from the
// artwork file on a worker, one decode at a time and no more pixels than the
// view shows. Works on the artwork view of `views`, which outlives it.
class AlbumArtwork {
 public:
  explicit AlbumArtwork(const TodayViews& views) : views_(views) {}

  // None, or bytes that are no image, show no image.
  void show(const std::optional<foundation::Data>& data) const;
  // The artwork file, opened but not read: the view reads it whole and
  // decodes it on a worker. Null shows no image.
  void show(const std::shared_ptr<const foundation::ReadableFile>& file) const;

 private:
  const TodayViews& views_;
  // The artwork view's decodes: one at a time, paced, the same bytes once.
  std::shared_ptr<appkit::ImageDecodeLane> decodes_ = std::make_shared<appkit::ImageDecodeLane>();
};

}  // namespace widget
