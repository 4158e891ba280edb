#include "platform/appkit/images/Image.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/images/ImageDecodeWorker.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "platform/appkit/images/ResourceDirectory.h"
#include "platform/foundation/ImageHeader.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

namespace {
// Resource images are small files of our own; this bounds a stray one.
constexpr std::uintmax_t kMaxResourceFileLength = 16u << 20;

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
  if (imageSize.width <= 0.0 || imageSize.height <= 0.0) return foundation::Rect();
  foundation::Size drawn = imageSize;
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
  size_ = {first.pixels.width() / first.scale, first.pixels.height() / first.scale};
}

Image::Image(foundation::Size size) : size_(size), status_(LoadStatus::Loading) {}

Image::~Image() {
  if (auto deadline = deadline_.lock()) deadline->invalidate();
}

std::shared_ptr<Image> Image::initWithData(const foundation::Data& data) {
  return initWithData(
      data, [](std::string_view bytes) { return decodeImage(bytes, kMaxArtworkPixelSide); });
}

std::shared_ptr<Image> Image::initWithData(const foundation::Data& data, Decode decode) {
  // Only the header is read here: the main thread's share stays the same,
  // whatever the bytes hold.
  const auto header = foundation::readImageHeader(data.view());
  if (!header || header->width * header->height > kMaxDecodedImagePixels) return nullptr;
  std::shared_ptr<Image> image(new Image(
      foundation::Size{static_cast<double>(header->width), static_cast<double>(header->height)}));
  const std::weak_ptr<Image> weak = image;
  const bool started = ImageDecodeWorker::start(
      data, std::move(decode), weak, foundation::RunLoop::main().performQueue(),
      [weak](ImageDecodeResult result) {
        if (auto alive = weak.lock()) {
          alive->finishLoading(result.status == ImageDecodeStatus::Decoded
                                   ? std::optional<QImage>(std::move(result.image))
                                   : std::nullopt);
        }
      });
  if (!started) {
    image->finishLoading(std::nullopt);
    return image;
  }
  image->deadline_ = foundation::Timer::schedule(
      kImageDecodeDeadline, nullptr,
      [weak](foundation::Timer&) {
        if (auto alive = weak.lock()) alive->finishLoading(std::nullopt);
      },
      false);
  return image;
}

void Image::finishLoading(std::optional<QImage> pixels) {
  if (status_ != LoadStatus::Loading) return;  // a late result, after the deadline
  if (auto deadline = deadline_.lock()) deadline->invalidate();
  if (pixels && !pixels->isNull()) {
    // Scaled down in decoding, the pixels still cover the header's size.
    const double scale = pixels->width() / size_.width;
    representations_.push_back({std::move(*pixels), scale});
    status_ = LoadStatus::Loaded;
  } else {
    status_ = LoadStatus::Failed;
  }
  const auto handlers = std::move(loadHandlers_);
  loadHandlers_.clear();
  for (const auto& [owner, handler] : handlers) {
    if (const auto alive = owner.lock()) handler();
  }
}

void Image::whenLoaded(std::weak_ptr<const void> owner, std::function<void()> handler) {
  if (status_ != LoadStatus::Loading) {
    if (!owner.expired()) handler();
    return;
  }
  loadHandlers_.emplace_back(std::move(owner), std::move(handler));
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
  const std::string dir = resourceDirectory();
  if (name.empty() || dir.empty()) return nullptr;
  // Named images are shared, as the buttons that use them are redrawn often.
  static std::map<std::string, std::shared_ptr<Image>> cache;
  const std::filesystem::path base = std::filesystem::path(dir) / name;
  const std::string key = base.string();
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  std::vector<Representation> representations;
  if (auto pixels = readResourceImage(base.string() + ".png")) {
    representations.push_back({std::move(*pixels), 1.0});
  }
  if (auto pixels = readResourceImage(base.string() + "@2x.png")) {
    representations.push_back({std::move(*pixels), 2.0});
  }
  if (representations.empty()) return nullptr;
  auto image = std::make_shared<Image>(std::move(representations));
  cache.emplace(key, image);
  return image;
}

const Image::Representation& Image::bestRepresentationForScale(double scale) const {
  for (const auto& representation : representations_) {
    if (representation.scale >= scale) return representation;
  }
  return representations_.back();
}

void Image::drawInRect(const foundation::Rect& rect) const {
  auto* context = GraphicsContext::currentContext();
  if (!context || representations_.empty()) return;
  context->drawImage(bestRepresentationForScale(context->backingScaleFactor()).pixels, rect);
}

}  // namespace appkit
