#include "platform/appkit/images/Image.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <QHash>
#include <QHashSeed>

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/images/ImageDecodeWorker.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "platform/appkit/images/ImageFileDevice.h"
#include "platform/appkit/images/ResourceDirectory.h"
#include "platform/foundation/ImageHeader.h"
#include "platform/foundation/JPEGScanCounter.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

using foundation::ImageFormat;
using foundation::ImageHeader;
using foundation::readImageHeader;

namespace {
// Resource images are small files of our own; this bounds a stray one.
constexpr std::uintmax_t kMaxResourceFileLength = 16u << 20;

std::optional<std::string> readResourceFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto length = std::filesystem::file_size(path, error);
  if (error || length > kMaxResourceFileLength) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return std::move(bytes).str();
}

std::optional<QImage> readResourceImage(const std::string& path) {
  const auto bytes = readResourceFile(path);
  if (!bytes) return std::nullopt;
  auto result = decodeImage(*bytes);
  if (result.status != ImageDecodeStatus::Decoded) return std::nullopt;
  return std::move(result.image);
}

// The pixel size a resource's header declares; none when it is no image.
std::optional<ImageHeader> resourceHeader(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  char first[64] = {};
  file.read(first, sizeof first);
  return readImageHeader(std::string_view(first, static_cast<std::size_t>(file.gcount())));
}

// The header is almost always in the first few hundred bytes; a JPEG's frame
// may follow long metadata (embedded colour profiles, thumbnails).
constexpr std::size_t kHeaderReadLength = 64 << 10;
constexpr std::size_t kLongHeaderReadLength = 1 << 20;
// The file is digested in pieces, so that a kept result is found without the
// whole file in memory.
constexpr std::size_t kDigestPieceLength = 256 << 10;

// Pays for the long read only when the short prefix held no header, starts like a JPEG and is not
// yet the whole file. A JPEG whose frame sits 100 KB in fails on the first 64 KB and is found in
// the 1 MB read.
std::optional<ImageHeader> headerOfFile(const foundation::ReadableFile& file) {
  auto first = file.readPrefix(kHeaderReadLength);
  if (!first) return std::nullopt;
  auto header = readImageHeader(first->view());
  if (!header && file.length() > first->length() && first->view().starts_with("\xff\xd8\xff")) {
    first = file.readPrefix(kLongHeaderReadLength);
    if (first) header = readImageHeader(first->view());
  }
  return header;
}

// A keyed 128-bit digest of bytes that arrive in pieces of any length: the
// process's random hash seed keys it, so another program cannot make two
// files that it takes for one. It folds the bytes in blocks of its own, so
// the same bytes give the same digest however they were cut.
class Digest {
 public:
  void add(std::string_view piece) {
    length_ += piece.size();
    while (!piece.empty()) {
      const std::size_t taken = std::min(piece.size(), block_.size() - filled_);
      std::copy_n(piece.data(), taken, block_.data() + filled_);
      filled_ += taken;
      piece.remove_prefix(taken);
      if (filled_ == block_.size()) fold();
    }
  }
  ImageDecodeLane::Memo::Key key(std::optional<int> longestSide, const ImageHeader& header) const {
    Digest last = *this;
    last.fold();
    return {length_,
            {last.words_[0], last.words_[1]},
            longestSide.value_or(0),
            header.width,
            header.height};
  }

 private:
  void fold() {
    const std::size_t seed = QHashSeed::globalSeed();
    words_[0] = qHashBits(block_.data(), filled_, words_[0] ^ seed);
    words_[1] = qHashBits(block_.data(), filled_, words_[1] ^ ~seed ^ 0x9e3779b97f4a7c15u);
    filled_ = 0;
  }

  std::array<char, 4096> block_{};
  std::size_t filled_ = 0;
  std::uint64_t length_ = 0;
  std::uint64_t words_[2] = {0, 0};
};

// A header that could not be read matches nothing.
bool sameHeader(const std::optional<ImageHeader>& a, const ImageHeader& b) {
  return a && a->format == b.format && a->width == b.width && a->height == b.height;
}

// What the worker checks of a file's bytes as they go past, in order: their
// digest, that they begin with the header the main thread read (the writer
// may have changed the file since), and a JPEG's scans. Each byte is checked
// before a reader sees it, so no reader decodes what the checks refuse.
class StreamCheck {
 public:
  explicit StreamCheck(const ImageHeader& header) : header_(header), scans_(kMaxJPEGScans) {}

  // False once the bytes are not to be decoded as that picture.
  bool add(std::string_view bytes) {
    digest_.add(bytes);
    if (header_.format == ImageFormat::JPEG) {
      scans_.add(bytes);
      if (scans_.passedLimit()) return false;
    }
    if (headerSeen_) return true;
    prefix_.append(bytes.substr(0, kLongHeaderReadLength - prefix_.size()));
    const auto found = readImageHeader(prefix_);
    if (!found) return prefix_.size() < kLongHeaderReadLength;
    headerSeen_ = sameHeader(found, header_);
    std::string().swap(prefix_);
    return headerSeen_;
  }

  bool headerSeen() const { return headerSeen_; }
  bool tooManyScans() const { return scans_.passedLimit(); }
  const Digest& digest() const { return digest_; }

 private:
  ImageHeader header_;
  Digest digest_;
  foundation::JPEGScanCounter scans_;
  std::string prefix_;
  bool headerSeen_ = false;
};

ImageDecodeResult refused(const StreamCheck& check) {
  return {check.tooManyScans() ? ImageDecodeStatus::TooManyScans : ImageDecodeStatus::Broken, {}};
}

// The worker's share: the file's digest, and its pixels unless the same bytes
// were decoded last, decoded from the file as the reader goes. Neither pass
// holds the file whole: a piece of it at a time, and the reader's own
// buffers, at the size it decodes to.
ImageDecodeResult readAndDecode(const foundation::ReadableFile& file, std::size_t maxFileLength,
                                std::optional<int> longestSide, const ImageHeader& header,
                                ImageDecodeLane::Memo& memo) {
  StreamCheck pieces(header);
  bool refusedEarly = false;
  if (!file.readInPieces(maxFileLength, kDigestPieceLength, [&](std::string_view piece) {
        refusedEarly = refusedEarly || !pieces.add(piece);
      })) {
    return {ImageDecodeStatus::Broken, {}};
  }
  // A JPEG of too many scans is refused from its markers, before any decode.
  if (refusedEarly || !pieces.headerSeen()) return refused(pieces);
  if (auto kept = memo.find(pieces.digest().key(longestSide, header))) return std::move(*kept);

  StreamCheck decoded(header);
  ImageFileDevice device(file, maxFileLength,
                         [&](std::string_view bytes) { return decoded.add(bytes); });
  auto result = decodeImage(device, header, longestSide);
  // The rest of the file past what the reader needed completes the digest.
  if (!device.passTheRest() || !decoded.headerSeen()) return refused(decoded);
  memo.remember(decoded.digest().key(longestSide, header), result);
  return result;
}
}  // namespace

// The smaller of the two ratios serves both axes, so the whole image fits: 200 by 100 in an area
// of 100 by 100 gives min(0.5, 1) = 0.5, drawn 100 by 50 and centred. With None, a larger image
// keeps its size and reaches past the area equally on opposite sides.
foundation::Rect imageRectForScaling(foundation::Size imageSize, const foundation::Rect& area,
                                     ImageScaling scaling) {
  // Returns before the ratios are taken, which would divide by zero for an empty image.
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
  // bestRepresentationForScale relies on this ascending order, and the size comes from the front,
  // the least dense one: 40 pixels at scale 2 are 20 points.
  std::stable_sort(
      representations_.begin(), representations_.end(),
      [](const Representation& a, const Representation& b) { return a.scale < b.scale; });
  const auto& first = representations_.front();
  size_ = {first.pixels.width() / first.scale, first.pixels.height() / first.scale};
}

// Starts without representations; finishLoading is what ends the Loading state.
Image::Image(foundation::Size size) : size_(size), status_(LoadStatus::Loading) {}

// Cancels a deadline still pending, which would otherwise stay scheduled only to find the image
// gone.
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
  // The work carries its own Data and decoder, as the caller's may be gone by the time a thread
  // runs it.
  const bool started = ImageDecodeWorker::start(
      [data, decode = std::move(decode)] { return decode(data.view()); }, weak,
      foundation::RunLoop::main().performQueue(),
      [weak](ImageDecodeResult result) {
        if (auto alive = weak.lock()) {
          alive->finishLoading(result.status == ImageDecodeStatus::Decoded
                                   ? std::optional<QImage>(std::move(result.image))
                                   : std::nullopt);
        }
      });
  if (!started) {
    // The header was good, so the caller still gets an image, already Failed; null is kept for a
    // refused header.
    image->finishLoading(std::nullopt);
    return image;
  }
  // Counted from here, so time spent waiting for a thread uses up the deadline too.
  image->deadline_ = foundation::Timer::schedule(
      kImageDecodeDeadline, nullptr,
      [weak](foundation::Timer&) {
        if (auto alive = weak.lock()) alive->finishLoading(std::nullopt);
      },
      false);
  return image;
}

std::shared_ptr<Image> Image::initWithContentsOfFile(
    const std::shared_ptr<const foundation::ReadableFile>& file, const FileLoading& loading) {
  if (!file || !loading.lane) return nullptr;
  const auto header = headerOfFile(*file);
  if (!header || header->width * header->height > kMaxDecodedImagePixels) return nullptr;
  std::shared_ptr<Image> image(new Image(
      foundation::Size{static_cast<double>(header->width), static_cast<double>(header->height)}));
  const std::weak_ptr<Image> weak = image;
  // No timer is set here, since the lane enforces the deadline itself. The work holds the memo by
  // shared pointer, so it stays valid even if the lane goes first. Small needs both limits: 1000
  // by 1000 pixels is within 1048576, 1200 by 900 is not, whatever the file's length.
  loading.lane->enqueue(
      weak,
      [file, maxLength = loading.maxFileLength, side = loading.longestSide, header = *header,
       memo = loading.lane->memo()] {
        return readAndDecode(*file, maxLength, side, header, *memo);
      },
      [weak](ImageDecodeResult result) {
        if (auto alive = weak.lock()) {
          alive->finishLoading(result.status == ImageDecodeStatus::Decoded
                                   ? std::optional<QImage>(std::move(result.image))
                                   : std::nullopt);
        }
      },
      header->width * header->height <= ImageDecodeLane::kSmallPicturePixels &&
          file->length() <= ImageDecodeLane::kSmallFileLength);
  return image;
}

void Image::finishLoading(std::optional<QImage> pixels) {
  if (status_ != LoadStatus::Loading) return;  // a late result, after the deadline
  if (auto deadline = deadline_.lock()) deadline->invalidate();
  if (pixels && !pixels->isNull()) {
    // Scaled down in decoding, the pixels still cover the header's size.
    const double scale = pixels->width() / size_.width;
    // A header 3000 wide decoded to 512 pixels gives a scale of about 0.17, while size() stays at
    // 3000 points.
    representations_.push_back({std::move(*pixels), scale});
    status_ = LoadStatus::Loaded;
  } else {
    status_ = LoadStatus::Failed;
  }
  // The state is settled and the list emptied before any handler runs, so a handler that calls
  // whenLoaded again is answered at once and does not alter the list being walked.
  const auto handlers = std::move(loadHandlers_);
  loadHandlers_.clear();
  for (const auto& [owner, handler] : handlers) {
    // The lock keeps the owner alive until its handler returns.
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

std::shared_ptr<Image> Image::namedFromFiles(const std::string& base) {
  // Only the headers now: each density is decoded when it is first drawn, so
  // a start decodes the few pictures its first frame shows at its scale.
  std::vector<Representation> representations;
  std::vector<std::string> files;
  std::optional<foundation::Size> size;
  for (const auto& [suffix, scale] : {std::pair{".png", 1.0}, std::pair{"@2x.png", 2.0}}) {
    const std::string file = base + suffix;
    const auto header = resourceHeader(file);
    if (!header) continue;
    if (!size) size = foundation::Size{header->width / scale, header->height / scale};
    representations.push_back({QImage(), scale});
    files.push_back(file);
  }
  if (!size) return nullptr;
  std::shared_ptr<Image> image(new Image(*size));
  image->status_ = LoadStatus::Loaded;
  image->representations_ = std::move(representations);
  image->undecodedFiles_ = std::move(files);
  return image;
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
  const std::string dir = resourceDirectory();
  if (name.empty() || dir.empty()) return nullptr;
  // Named images are shared, as the buttons that use them are redrawn often.
  static std::map<std::string, std::shared_ptr<Image>> cache;
  const std::filesystem::path base = std::filesystem::path(dir) / name;
  const std::string key = base.string();
  if (auto found = cache.find(key); found != cache.end()) return found->second;

  auto image = namedFromFiles(base.string());
  if (!image) return nullptr;
  image->resourceDirectory_ = dir;
  image->resourceName_ = name;
  cache.emplace(key, image);
  return image;
}

const Image& Image::forAppearance(const Appearance& appearance) const {
  const std::string_view variant = appearance.imageVariant();
  if (variant.empty() || resourceName_.empty()) return *this;
  // Read when first drawn in that look, so a look never shown costs nothing.
  auto found = variants_.find(std::string(variant));
  if (found == variants_.end()) {
    auto image = namedFromFiles(
        (std::filesystem::path(resourceDirectory_) / variant / resourceName_).string());
    found = variants_.emplace(std::string(variant), std::move(image)).first;
  }
  return found->second ? *found->second : *this;
}

void Image::decodeRepresentation(std::size_t index) const {
  if (index >= undecodedFiles_.size() || undecodedFiles_[index].empty()) return;
  if (auto pixels = readResourceImage(undecodedFiles_[index])) {
    representations_[index].pixels = std::move(*pixels);
  }
  undecodedFiles_[index].clear();
}

const std::vector<Image::Representation>& Image::representations() const {
  for (std::size_t i = 0; i < undecodedFiles_.size(); ++i) decodeRepresentation(i);
  return representations_;
}

const Image::Representation& Image::bestRepresentationForScale(double scale) const {
  std::size_t best = representations_.size() - 1;
  for (std::size_t i = 0; i < representations_.size(); ++i) {
    if (representations_[i].scale >= scale) {
      best = i;
      break;
    }
  }
  decodeRepresentation(best);
  return representations_[best];
}

void Image::drawInRect(const foundation::Rect& rect) const {
  auto* context = GraphicsContext::currentContext();
  const Image& shown = forAppearance(*Appearance::currentAppearance());
  if (!context || shown.representations_.empty()) return;
  context->drawImage(shown.bestRepresentationForScale(context->backingScaleFactor()).pixels, rect);
}

}  // namespace appkit
