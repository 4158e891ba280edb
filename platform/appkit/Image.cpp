/*
 * Loads images from bytes or from named resource files and draws them at the density the context
 * calls for. Both ways of loading end in the constructor, which sorts the representations by
 * scale. The size in points and the choice of representation when drawing both rest on that order.
 * Named images are kept in a cache for the life of the process, so callers asking for the same
 * name share one object.
 */
#include "platform/appkit/Image.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/appkit/GraphicsContext.h"
#include "platform/appkit/ImageDecoder.h"
#include "platform/appkit/ResourceDirectory.h"

namespace appkit {

namespace {
// Resource images are small files of our own; this bounds a stray one.
constexpr std::uintmax_t kMaxResourceFileLength = 16u << 20;

// Gives nothing for a file that is missing, too long, unreadable or not decodable. The length is
// checked before any bytes are read into memory.
std::optional<QImage> readResourceImage(const std::filesystem::path& path) {
  std::error_code error;
  const auto length = std::filesystem::file_size(path, error);
  if (error || length > kMaxResourceFileLength) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  auto result = decodeImage(bytes.view());
  if (result.status != ImageDecodeStatus::Decoded) return std::nullopt;
  return std::move(result.image);
}
}  // namespace

foundation::Rect imageRectForScaling(foundation::Size imageSize, const foundation::Rect& area,
                                     ImageScaling scaling) {
  // Also keeps the divisions below from dividing by zero.
  if (imageSize.width <= 0.0 || imageSize.height <= 0.0) return foundation::Rect();
  foundation::Size drawn = imageSize;
  // The tighter axis decides: a 200 by 100 image in a 100 by 100 area gives 0.5, so it is drawn
  // 100 by 50, 25 below the area's minimum y. With None, a larger image extends past the area
  // evenly on both sides.
  const double fit = std::min(area.width() / imageSize.width, area.height() / imageSize.height);
  switch (scaling) {
    case ImageScaling::AxesIndependently:
      return area;
    case ImageScaling::None:
      break;
    case ImageScaling::ProportionallyDown:
      if (fit < 1.0) drawn = {imageSize.width * fit, imageSize.height * fit};
      break;
    case ImageScaling::ProportionallyUpOrDown:
      drawn = {imageSize.width * fit, imageSize.height * fit};
      break;
  }
  return foundation::Rect(area.midX() - drawn.width / 2.0, area.midY() - drawn.height / 2.0,
                          drawn.width, drawn.height);
}

Image::Image(std::vector<Representation> representations)
    : representations_(std::move(representations)) {
  if (representations_.empty()) {
    throw std::logic_error("Image: an image needs at least one representation");
  }
  std::stable_sort(
      representations_.begin(), representations_.end(),
      [](const Representation& a, const Representation& b) { return a.scale < b.scale; });
  const auto& first = representations_.front();
  // An image with only a 40 pixel wide representation at scale 2 is 20 points wide.
  size_ = {first.pixels.width() / first.scale, first.pixels.height() / first.scale};
}

std::shared_ptr<Image> Image::initWithData(const foundation::Data& data) {
  auto result = decodeImage(data.view());
  if (result.status != ImageDecodeStatus::Decoded) return nullptr;
  // Bytes carry no density here, so one pixel counts as one point.
  return std::make_shared<Image>(std::vector<Representation>{{std::move(result.image), 1.0}});
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
  const std::string dir = resourceDirectory();
  if (name.empty() || dir.empty()) return nullptr;
  // Named images are shared, as the buttons that use them are redrawn often.
  static std::map<std::string, std::shared_ptr<Image>> cache;
  const std::filesystem::path base = std::filesystem::path(dir) / name;
  // The key is the full path, so the same name in another resource directory is a separate entry.
  const std::string key = base.string();
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  std::vector<Representation> representations;
  if (auto pixels = readResourceImage(base.string() + ".png")) {
    representations.push_back({std::move(*pixels), 1.0});
  }
  if (auto pixels = readResourceImage(base.string() + "@2x.png")) {
    representations.push_back({std::move(*pixels), 2.0});
  }
  // A failure is not cached, so the next call looks for the files again.
  if (representations.empty()) return nullptr;
  auto image = std::make_shared<Image>(std::move(representations));
  cache.emplace(key, image);
  return image;
}

// Relies on the ascending order, where the first match is the least dense that suffices. With
// scales 1 and 2, a request for 1.5 gives 2, and so does one for 3.
const Image::Representation& Image::bestRepresentationForScale(double scale) const {
  for (const auto& representation : representations_) {
    if (representation.scale >= scale) return representation;
  }
  return representations_.back();
}

void Image::drawInRect(const foundation::Rect& rect) const {
  auto* context = GraphicsContext::currentContext();
  if (!context) return;
  context->drawImage(bestRepresentationForScale(context->backingScaleFactor()).pixels, rect);
}

}  // namespace appkit
