#include <gtest/gtest.h>

#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/controls/ImageView.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/images/Image.h"
#include "platform/appkit/images/ImageDecodeWorker.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/EventLoopRunLoop.h"
#include "platform/foundation/ImageHeader.h"
#include "platform/foundation/ManualRunLoop.h"
#include "tests/platform/appkit/draw_test_support.h"
#include "tests/platform/appkit/images/hostile_images.h"

using appkit::inkBounds;

using appkit::Image;
using appkit::ImageDecodeStatus;
using appkit::ImageScaling;
using foundation::Rect;
using hostile::encoded;
using hostile::noise;
using hostile::solid;

namespace {
foundation::Data data(const QByteArray& bytes) {
  return foundation::Data(bytes.toStdString());
}

// A decoder that waits until the test lets it go on: it stands for a decode
// stuck in a decoder's loop.
class Gate {
 public:
  Image::Decode decoder(QImage result) {
    return [this, result](std::string_view) {
      std::unique_lock lock(mutex_);
      opened_.wait(lock, [this] { return open_; });
      return appkit::ImageDecodeResult{ImageDecodeStatus::Decoded, result};
    };
  }
  void open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Images decode on worker threads and come back through the main run loop,
// here a manual one whose time the test moves.
class ArtworkTest : public testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<foundation::ManualClock>();
    loop = std::make_shared<foundation::ManualRunLoop>(clock);
    foundation::Clock::setCurrent(clock);
    foundation::RunLoop::setMain(loop);
  }
  void TearDown() override {
    for (auto& gate : gates) gate->open();
    // No decode of this test may hold a worker into the next.
    QElapsedTimer waited;
    waited.start();
    while (appkit::ImageDecodeWorker::runningDecodes() > 0 && waited.elapsed() < 5000) {
      QThread::msleep(1);
    }
    foundation::RunLoop::setMain(nullptr);
    foundation::Clock::setCurrent(nullptr);
  }
  // Runs what the workers hand back until the image has stopped loading, or
  // five seconds have passed.
  void finish(const std::shared_ptr<Image>& image) {
    QElapsedTimer waited;
    waited.start();
    while (image->loadStatus() == Image::LoadStatus::Loading && waited.elapsed() < 5000) {
      loop->waitForPerformedBlock(0.05);
      loop->runPerformedBlocks();
    }
  }
  std::shared_ptr<Image> loaded(const QByteArray& bytes) {
    auto image = Image::initWithData(data(bytes));
    if (image) finish(image);
    return image;
  }
  Gate& gate() { return *gates.emplace_back(std::make_unique<Gate>()); }
  std::shared_ptr<appkit::ImageView> view(double side) {
    auto made = std::make_shared<appkit::ImageView>();
    made->setImageScaling(ImageScaling::AxesIndependently);
    made->setFrame(Rect(0, 0, side, side));
    return made;
  }

  std::shared_ptr<foundation::ManualClock> clock;
  std::shared_ptr<foundation::ManualRunLoop> loop;
  std::vector<std::unique_ptr<Gate>> gates;
};
}  // namespace

TEST(ImageDecodeTest, DecodesTheFiveArtworkFormats) {
  for (const char* format : {"PNG", "JPEG", "BMP", "WEBP"}) {
    const auto result = appkit::decodeImage(encoded(solid(30, 20, Qt::red), format).toStdString());
    EXPECT_EQ(result.status, ImageDecodeStatus::Decoded) << format;
    EXPECT_EQ(result.image.size(), QSize(30, 20)) << format;
    EXPECT_EQ(result.image.format(), QImage::Format_ARGB32_Premultiplied) << format;
  }
  // A GIF gives its first frame.
  const auto gif = appkit::decodeImage(hostile::twoFrameGif().toStdString());
  ASSERT_EQ(gif.status, ImageDecodeStatus::Decoded);
  EXPECT_EQ(gif.image.pixel(0, 0), qRgb(255, 0, 0));
  // The reader's allocation limit is set explicitly, not left at Qt's default.
  EXPECT_EQ(QImageReader::allocationLimit(), appkit::kImageAllocationLimitMegabytes);
}

// A PNG is averaged down as its rows are read: a small file that expands to
// a huge picture never needs the whole picture in memory.
TEST(ImageDecodeTest, ALargePNGComesOutAtTheSizeAskedWithItsColours) {
  QImage picture(3000, 1000, QImage::Format_ARGB32);
  picture.fill(QColor(255, 0, 0, 255));
  for (int y = 0; y < 1000; ++y) {  // the right half half-transparent blue
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 1500; x < 3000; ++x) row[x] = qRgba(0, 0, 255, 128);
  }
  const auto result = appkit::decodeImage(encoded(picture, "PNG").toStdString(), 100);
  ASSERT_EQ(result.status, ImageDecodeStatus::Decoded);
  EXPECT_EQ(result.image.width(), 100);
  EXPECT_NEAR(result.image.height(), 33, 1);
  EXPECT_EQ(result.image.format(), QImage::Format_ARGB32_Premultiplied);
  const QColor left = QColor::fromRgba(result.image.pixel(10, 16));
  const QColor right =
      QColor::fromRgba(result.image.convertToFormat(QImage::Format_ARGB32).pixel(90, 16));
  EXPECT_EQ(left, QColor(255, 0, 0));
  EXPECT_NEAR(right.blue(), 255, 2);
  EXPECT_NEAR(right.alpha(), 128, 2);
  EXPECT_EQ(right.red(), 0);
}

// Qt writes no interlaced PNG: this one is made by hand, one colour, with its
// seven passes over an 8 by 8 picture.
QByteArray interlacedPNG(QRgb colour) {
  const int passWidths[] = {1, 1, 2, 2, 4, 4, 8};
  const int passHeights[] = {1, 1, 1, 2, 2, 4, 4};
  QByteArray raw;
  for (int pass = 0; pass < 7; ++pass) {
    for (int y = 0; y < passHeights[pass]; ++y) {
      raw += '\0';  // no filter
      for (int x = 0; x < passWidths[pass]; ++x) {
        raw += char(qRed(colour));
        raw += char(qGreen(colour));
        raw += char(qBlue(colour));
        raw += char(qAlpha(colour));
      }
    }
  }
  const QByteArray zlib = qCompress(raw).mid(4);  // less Qt's length prefix
  const QByteArray header = hostile::bigEndian32(8) + hostile::bigEndian32(8) +
                            QByteArray::fromHex("08060000") + QByteArray(1, '\1');
  return QByteArray::fromHex("89504e470d0a1a0a") + hostile::pngChunk("IHDR", header) +
         hostile::pngChunk("IDAT", zlib) + hostile::pngChunk("IEND", {});
}

TEST(ImageDecodeTest, AnInterlacedPNGDecodesWhole) {
  const auto result = appkit::decodeImage(interlacedPNG(qRgba(0, 200, 0, 255)).toStdString(), 4);
  ASSERT_EQ(result.status, ImageDecodeStatus::Decoded);
  EXPECT_EQ(result.image.size(), QSize(4, 4));
  EXPECT_EQ(result.image.pixel(2, 2), qRgb(0, 200, 0));
  // Cut short, it fails as a value.
  const QByteArray torn = interlacedPNG(qRgb(0, 200, 0)).left(50);
  EXPECT_EQ(appkit::decodeImage(torn.toStdString()).status, ImageDecodeStatus::Broken);
}

struct HostileCase {
  const char* what;
  QByteArray bytes;
  ImageDecodeStatus status;
  // The reader a decoder choosing from the content would have used; empty
  // where none takes the bytes.
  const char* sniffed = "";
};

void PrintTo(const HostileCase& c, std::ostream* out) {
  *out << c.what;
}

std::string caseName(const testing::TestParamInfo<HostileCase>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  }
  return name;
}

TEST(ImageDecodeTest, PixelsOfAnotherShapeThanTheHeaderSaysAreBroken) {
  // The screen says 36610 x 512 and the one frame 2 x 2; scaled down for
  // the artwork, Qt's reader gives 2 x 512 pixels, which the header's size
  // would draw distorted (and, at that size, into hundreds of megabytes).
  const QByteArray gif = QByteArray::fromHex(
      "474946383961028f000280ff000000000000ff21f90400000000002c000000000200020000028451003b");
  const auto result = appkit::decodeImage(gif.toStdString(), appkit::kMaxArtworkPixelSide);
  EXPECT_EQ(result.status, ImageDecodeStatus::Broken);
  EXPECT_TRUE(result.image.isNull());
}

class ImageHostileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(ImageHostileTest, GivesNoImage) {
  const auto& param = GetParam();
  // Each case is one that a decoder choosing its reader from the content takes on.
  EXPECT_EQ(hostile::sniffedFormat(param.bytes), QByteArray(param.sniffed));
  const auto result = appkit::decodeImage(param.bytes.toStdString());
  EXPECT_EQ(result.status, param.status);
  EXPECT_TRUE(result.image.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ImageHostileTest,
    testing::Values(
        HostileCase{"empty", QByteArray(), ImageDecodeStatus::NotAnImage},
        HostileCase{"text", QByteArray("{\"title\": \"not a picture\"}"),
                    ImageDecodeStatus::NotAnImage},
        // Formats that Qt's plugins read, each a decoder we do not run.
        HostileCase{"TIFF", encoded(solid(8, 8, Qt::red), "TIFF"), ImageDecodeStatus::NotAnImage,
                    "tiff"},
        HostileCase{"ICO", encoded(solid(16, 16, Qt::red), "ICO"), ImageDecodeStatus::NotAnImage,
                    "ico"},
        HostileCase{"ICO saying 16 x 16 holding a PNG claiming 8000 x 8000",
                    hostile::icoHolding(hostile::pngClaiming(8000, 8000)),
                    ImageDecodeStatus::NotAnImage, "ico"},
        HostileCase{"ICNS holding a PNG claiming 8000 x 8000",
                    hostile::icnsHolding(hostile::pngClaiming(8000, 8000)),
                    ImageDecodeStatus::NotAnImage, "icns"},
        HostileCase{"MNG with nested endless loops", hostile::mngWithNestedLoops(),
                    ImageDecodeStatus::NotAnImage, "mng"},
        HostileCase{"PPM", encoded(solid(8, 8, Qt::red), "PPM"), ImageDecodeStatus::NotAnImage,
                    "ppm"},
        HostileCase{"truncated PNG", encoded(noise(64), "PNG").left(1500),
                    ImageDecodeStatus::Broken, "png"},
        // TooLarge is only reached by reading the size from the header: these
        // are refused before any pixel buffer is made.
        HostileCase{"JPEG claiming 60000 x 60000", hostile::jpegClaiming(60000, 60000),
                    ImageDecodeStatus::TooLarge, "jpeg"},
        HostileCase{"PNG claiming 16000 x 16000", hostile::pngClaiming(16000, 16000),
                    ImageDecodeStatus::TooLarge, "png"},
        // Beyond PNG's own limit of 2^31 - 1, where width times height overflows.
        HostileCase{"PNG claiming 4294903703 x 4137631272",
                    hostile::pngClaiming(4294903703u, 4137631272u), ImageDecodeStatus::NotAnImage,
                    "png"},
        HostileCase{"PNG claiming just over the limit", hostile::pngClaiming(8001, 4000),
                    ImageDecodeStatus::TooLarge, "png"},
        HostileCase{"GIF claiming 65535 x 65535",
                    QByteArray("GIF89a") + QByteArray::fromHex("ffffffff800000") +
                        hostile::twoFrameGif().mid(13),
                    ImageDecodeStatus::TooLarge, "gif"},
        HostileCase{"BMP claiming 40000 x 40000",
                    [] {
                      QByteArray bytes = encoded(solid(4, 4, Qt::red), "BMP");
                      bytes.replace(
                          18, 8, hostile::littleEndian(40000, 4) + hostile::littleEndian(40000, 4));
                      return bytes;
                    }(),
                    ImageDecodeStatus::TooLarge, "bmp"},
        HostileCase{"WebP claiming 16384 x 16384",
                    QByteArray("RIFF") + hostile::littleEndian(22, 4) + "WEBPVP8X" +
                        hostile::littleEndian(10, 4) + QByteArray(4, '\0') +
                        hostile::littleEndian(16383, 3) + hostile::littleEndian(16383, 3),
                    ImageDecodeStatus::TooLarge, "webp"},
        HostileCase{"progressive JPEG of 5600 x 5600 with 1000 empty scans",
                    hostile::jpegWithEmptyScans(1000, 5600), ImageDecodeStatus::TooManyScans,
                    "jpeg"},
        HostileCase{"progressive JPEG with 10000 empty scans", hostile::jpegWithEmptyScans(10000),
                    ImageDecodeStatus::TooManyScans, "jpeg"}),
    caseName);

TEST(ImageDecodeTest, HeaderAtTheLimitIsNotRefusedForItsSize) {
  // 32 megapixels exactly passes the size test and fails only on its data.
  EXPECT_EQ(appkit::decodeImage(hostile::pngClaiming(8000, 4000).toStdString()).status,
            ImageDecodeStatus::Broken);
}

TEST(ImageDecodeTest, ScansAreCountedFromTheMarkersUpToTheBound) {
  const std::size_t own =
      foundation::countJPEGScans(hostile::jpegWithEmptyScans(0).toStdString(), 1000);
  ASSERT_GE(own, 2u) << "the encoder wrote no progressive JPEG";
  EXPECT_EQ(foundation::countJPEGScans(hostile::jpegWithEmptyScans(7).toStdString(), 1000),
            own + 7);
  // At the bound a picture still decodes; one scan more and it is refused.
  const int room = static_cast<int>(appkit::kMaxJPEGScans - own);
  EXPECT_EQ(appkit::decodeImage(hostile::jpegWithEmptyScans(room).toStdString()).status,
            ImageDecodeStatus::Decoded);
  EXPECT_EQ(appkit::decodeImage(hostile::jpegWithEmptyScans(room + 1).toStdString()).status,
            ImageDecodeStatus::TooManyScans);
}

TEST_F(ArtworkTest, InitWithDataAnswersAtOnceAndThePixelsFollow) {
  const auto image = Image::initWithData(data(encoded(solid(30, 20, Qt::red), "PNG")));
  ASSERT_NE(image, nullptr);
  // The size comes from the header; the pixels only through the main loop.
  EXPECT_EQ(image->size(), (foundation::Size{30, 20}));
  EXPECT_EQ(image->loadStatus(), Image::LoadStatus::Loading);
  EXPECT_TRUE(image->representations().empty());
  finish(image);
  ASSERT_EQ(image->loadStatus(), Image::LoadStatus::Loaded);
  ASSERT_EQ(image->representations().size(), 1u);
  EXPECT_EQ(image->representations()[0].pixels.size(), QSize(30, 20));
  EXPECT_EQ(image->representations()[0].scale, 1.0);

  // No allowed header, or too many pixels claimed: none, at once.
  EXPECT_EQ(Image::initWithData(data(encoded(solid(8, 8, Qt::red), "TIFF"))), nullptr);
  EXPECT_EQ(Image::initWithData(data(hostile::pngClaiming(16000, 16000))), nullptr);
  EXPECT_EQ(Image::initWithData(foundation::Data()), nullptr);
}

TEST_F(ArtworkTest, LargePicturesAreDecodedScaledToTheLongSide) {
  const auto image = loaded(encoded(noise(2000, 1000), "JPEG"));
  ASSERT_EQ(image->loadStatus(), Image::LoadStatus::Loaded);
  const QImage& pixels = image->representations()[0].pixels;
  EXPECT_EQ(pixels.size(), QSize(appkit::kMaxArtworkPixelSide, appkit::kMaxArtworkPixelSide / 2));
  // Still the picture's own size in points, drawn from fewer pixels.
  EXPECT_EQ(image->size(), (foundation::Size{2000, 1000}));
}

TEST_F(ArtworkTest, AnImageThatFailsToDecodeDrawsNothing) {
  const auto image = loaded(encoded(noise(64), "PNG").left(1500));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->loadStatus(), Image::LoadStatus::Failed);
  const auto shown = view(40);
  shown->setImage(image);
  EXPECT_TRUE(inkBounds(appkit::renderViewToImage(*shown, 1.0)).isEmpty());
}

TEST_F(ArtworkTest, TheImageViewRedrawsWhenThePixelsArrive) {
  const auto shown = view(20);
  const auto image = Image::initWithData(data(encoded(solid(10, 10, Qt::red), "PNG")));
  shown->setImage(image);
  EXPECT_TRUE(inkBounds(appkit::renderViewToImage(*shown, 1.0)).isEmpty());
  EXPECT_FALSE(shown->needsDisplay());
  finish(image);
  EXPECT_TRUE(shown->needsDisplay());
  EXPECT_EQ(appkit::renderViewToImage(*shown, 1.0).pixel(10, 10), qRgb(255, 0, 0));
}

TEST_F(ArtworkTest, ADecodePastTheDeadlineDrawsNothingEvenWhenItEnds) {
  Gate& stuck = gate();
  const auto image = Image::initWithData(data(encoded(solid(10, 10, Qt::red), "PNG")),
                                         stuck.decoder(solid(10, 10, Qt::red)));
  loop->advanceBy(appkit::kImageDecodeDeadline - 0.1);
  EXPECT_EQ(image->loadStatus(), Image::LoadStatus::Loading);
  loop->advanceBy(0.2);
  EXPECT_EQ(image->loadStatus(), Image::LoadStatus::Failed);
  // The pixels that come late are dropped.
  stuck.open();
  ASSERT_TRUE(loop->waitForPerformedBlock(5.0));
  loop->runPerformedBlocks();
  EXPECT_EQ(image->loadStatus(), Image::LoadStatus::Failed);
  EXPECT_TRUE(image->representations().empty());
}

TEST_F(ArtworkTest, ANewerImageSupersedesOneStuckInItsDecoder) {
  const auto shown = view(20);
  Gate& stuck = gate();
  const auto first = Image::initWithData(data(encoded(solid(10, 10, Qt::red), "PNG")),
                                         stuck.decoder(solid(10, 10, Qt::red)));
  shown->setImage(first);
  // The next image decodes while the first is still stuck.
  const auto second = Image::initWithData(data(encoded(solid(10, 10, Qt::blue), "PNG")));
  shown->setImage(second);
  finish(second);
  EXPECT_EQ(second->loadStatus(), Image::LoadStatus::Loaded);
  EXPECT_EQ(first->loadStatus(), Image::LoadStatus::Loading);
  EXPECT_EQ(appkit::renderViewToImage(*shown, 1.0).pixel(10, 10), qRgb(0, 0, 255));

  // The first one's pixels, when they come, change nothing on screen.
  stuck.open();
  finish(first);
  EXPECT_EQ(first->loadStatus(), Image::LoadStatus::Loaded);
  EXPECT_FALSE(shown->needsDisplay());
  EXPECT_EQ(shown->image(), second);
}

TEST_F(ArtworkTest, TheViewKeepsItsPictureUntilTheNextOnesPixelsArrive) {
  using State = appkit::ImageView::ImageState;
  const auto shown = view(20);
  EXPECT_EQ(shown->imageState(), State::None);
  const auto red = loaded(encoded(solid(10, 10, Qt::red), "PNG"));
  shown->setImage(red);
  EXPECT_EQ(shown->imageState(), State::Shown);
  EXPECT_EQ(appkit::renderViewToImage(*shown, 1.0).pixel(10, 10), qRgb(255, 0, 0));

  // While the next picture decodes, the last one stays: no empty frame.
  Gate& slow = gate();
  const auto blue = Image::initWithData(data(encoded(solid(10, 10, Qt::blue), "PNG")),
                                        slow.decoder(solid(10, 10, Qt::blue)));
  shown->setImage(blue);
  EXPECT_EQ(shown->image(), blue);
  EXPECT_EQ(shown->shownImage(), red);
  EXPECT_EQ(shown->imageState(), State::Decoding);
  EXPECT_EQ(appkit::renderViewToImage(*shown, 1.0).pixel(10, 10), qRgb(255, 0, 0));
  slow.open();
  finish(blue);
  EXPECT_TRUE(shown->needsDisplay());
  EXPECT_EQ(shown->imageState(), State::Shown);
  EXPECT_EQ(appkit::renderViewToImage(*shown, 1.0).pixel(10, 10), qRgb(0, 0, 255));

  // One that fails shows nothing once it has failed, and not before.
  const auto torn = Image::initWithData(data(encoded(noise(64), "PNG").left(1500)));
  shown->setImage(torn);
  EXPECT_EQ(appkit::renderViewToImage(*shown, 1.0).pixel(10, 10), qRgb(0, 0, 255));
  finish(torn);
  EXPECT_EQ(shown->imageState(), State::Failed);
  EXPECT_EQ(shown->shownImage(), nullptr);
  EXPECT_TRUE(inkBounds(appkit::renderViewToImage(*shown, 1.0)).isEmpty());

  // No image at all clears the view at once.
  shown->setImage(red);
  shown->setImage(nullptr);
  EXPECT_EQ(shown->imageState(), State::None);
  EXPECT_TRUE(inkBounds(appkit::renderViewToImage(*shown, 1.0)).isEmpty());
}

TEST_F(ArtworkTest, StuckDecodesAreBoundedInNumber) {
  Gate& stuck = gate();
  const QByteArray png = encoded(solid(10, 10, Qt::red), "PNG");
  std::vector<std::shared_ptr<Image>> images;
  for (int i = 0; i < appkit::ImageDecodeWorker::kMaxRunningDecodes; ++i) {
    images.push_back(Image::initWithData(data(png), stuck.decoder(solid(10, 10, Qt::red))));
    EXPECT_EQ(images.back()->loadStatus(), Image::LoadStatus::Loading);
  }
  // With every worker stuck, another image fails at once rather than pile up threads.
  const auto more = Image::initWithData(data(png));
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->loadStatus(), Image::LoadStatus::Failed);
}

class ImageNamedTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("VESK_RESOURCES_DIR", dir_.path().toUtf8());
  }
  void TearDown() override { qunsetenv("VESK_RESOURCES_DIR"); }
  void write(const QString& file, const QImage& image) {
    ASSERT_TRUE(image.save(dir_.filePath(file), "PNG"));
  }
  QTemporaryDir dir_;
};

TEST_F(ImageNamedTest, ChoosesTheRepresentationForTheDestinationsScale) {
  write("dot.png", solid(4, 4, Qt::red));
  write("dot@2x.png", solid(8, 8, Qt::blue));
  const auto image = Image::imageNamed("dot");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), (foundation::Size{4, 4}));
  ASSERT_EQ(image->representations().size(), 2u);

  auto view = std::make_shared<appkit::ImageView>();
  view->setImageScaling(ImageScaling::None);
  view->setImage(image);
  view->setFrame(Rect(0, 0, 4, 4));
  EXPECT_EQ(appkit::renderViewToImage(*view, 1.0).pixel(1, 1), qRgb(255, 0, 0));
  const QImage doubled = appkit::renderViewToImage(*view, 2.0);
  EXPECT_EQ(doubled.pixel(1, 1), qRgb(0, 0, 255));
  EXPECT_EQ(doubled.pixel(6, 6), qRgb(0, 0, 255));
}

TEST_F(ImageNamedTest, MissingNamesGiveNoneAndASingleRepresentationServesEveryScale) {
  write("only1x.png", solid(3, 3, Qt::green));
  EXPECT_EQ(Image::imageNamed("absent"), nullptr);
  EXPECT_EQ(Image::imageNamed(""), nullptr);
  const auto image = Image::imageNamed("only1x");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->bestRepresentationForScale(2.0).scale, 1.0);
  // A 2x picture alone is half as large in points.
  write("only2x@2x.png", solid(10, 6, Qt::green));
  EXPECT_EQ(Image::imageNamed("only2x")->size(), (foundation::Size{5, 3}));
}

TEST(ImageNamedShippedTest, TheEightButtonImagesHaveBothDensities) {
  qunsetenv("VESK_RESOURCES_DIR");
  // The test runner is meant to set VESK_SOURCE_DIR; when it does not, this
  // file's place in the source tree gives the same root.
  if (qEnvironmentVariableIsEmpty("VESK_SOURCE_DIR")) {
    const auto root = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / ".." / "..";
    qputenv("VESK_SOURCE_DIR", QByteArray::fromStdString(root.lexically_normal().string()));
  }
  const std::pair<const char*, foundation::Size> expected[] = {
      {"ncprev", {27, 26}}, {"ncplay", {16, 26}}, {"ncpause", {16, 26}}, {"ncnext", {27, 26}}};
  for (const auto& [base, size] : expected) {
    for (const std::string& name : {std::string(base), std::string(base) + "_pushed"}) {
      const auto image = Image::imageNamed(name);
      ASSERT_NE(image, nullptr) << name;
      EXPECT_EQ(image->size(), size) << name;
      ASSERT_EQ(image->representations().size(), 2u) << name;
      EXPECT_EQ(image->representations()[1].pixels.size(),
                QSize(static_cast<int>(size.width * 2), static_cast<int>(size.height * 2)))
          << name;
    }
  }
}

struct ScalingCase {
  ImageScaling scaling;
  Rect expected;
};

class ImageScalingTest : public testing::TestWithParam<ScalingCase> {};

TEST_P(ImageScalingTest, ImageIsFittedAndCentred) {
  // A 40 x 20 picture in an 80 x 80 area, and a 160 x 40 one in the same area.
  const auto& param = GetParam();
  EXPECT_EQ(appkit::imageRectForScaling({40, 20}, Rect(0, 0, 80, 80), param.scaling),
            param.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ImageScalingTest,
    testing::Values(ScalingCase{ImageScaling::None, Rect(20, 30, 40, 20)},
                    ScalingCase{ImageScaling::ProportionallyUpOrDown, Rect(0, 20, 80, 40)},
                    ScalingCase{ImageScaling::ProportionallyDown, Rect(20, 30, 40, 20)},
                    ScalingCase{ImageScaling::AxesIndependently, Rect(0, 0, 80, 80)}));

TEST(ImageScalingTest, ProportionallyDownShrinksOnlyWhatDoesNotFit) {
  EXPECT_EQ(
      appkit::imageRectForScaling({160, 40}, Rect(0, 0, 80, 80), ImageScaling::ProportionallyDown),
      Rect(0, 30, 80, 20));
}

TEST_F(ArtworkTest, LargeArtworkIsScaledOnceForTheSizeItIsShownAt) {
  // Left half red, right half blue, much larger than the view.
  QImage artwork = solid(600, 600, Qt::red);
  for (int y = 0; y < 600; ++y) {
    for (int x = 300; x < 600; ++x) artwork.setPixel(x, y, qRgb(0, 0, 255));
  }
  auto view = std::make_shared<appkit::ImageView>();
  view->setImageScaling(ImageScaling::ProportionallyUpOrDown);
  view->setImage(loaded(encoded(artwork, "PNG")));
  view->setFrame(Rect(0, 0, 86, 86));

  const QImage first = appkit::renderViewToImage(*view, 2.0);
  const QImage cached = view->scaledImageCache();
  EXPECT_EQ(cached.size(), QSize(172, 172));
  EXPECT_EQ(first.pixel(10, 86), qRgb(255, 0, 0));
  EXPECT_EQ(first.pixel(160, 86), qRgb(0, 0, 255));

  // A steady redraw uses the same copy; another scale makes a new one.
  appkit::renderViewToImage(*view, 2.0);
  EXPECT_EQ(view->scaledImageCache().cacheKey(), cached.cacheKey());
  appkit::renderViewToImage(*view, 1.0);
  EXPECT_EQ(view->scaledImageCache().size(), QSize(86, 86));
  view->setImage(nullptr);
  EXPECT_TRUE(inkBounds(appkit::renderViewToImage(*view, 1.0)).isEmpty());
}

TEST_F(ArtworkTest, APictureLargerThanTheViewAtItsOwnSizeIsScaledOnlyAsFarAsItShows) {
  // 3000 x 2000 points, red left of the centre and blue right of it, shown at
  // its own size in a 40-point view: the copy covers the view, not the picture.
  QImage artwork = solid(1000, 600, Qt::red);
  for (int y = 0; y < 600; ++y) {
    for (int x = 500; x < 1000; ++x) artwork.setPixel(x, y, qRgb(0, 0, 255));
  }
  auto view = std::make_shared<appkit::ImageView>();
  view->setImageScaling(ImageScaling::None);
  view->setImage(std::make_shared<Image>(std::vector<Image::Representation>{{artwork, 1.0 / 3}}));
  view->setFrame(Rect(0, 0, 40, 40));

  const QImage shown = appkit::renderViewToImage(*view, 2.0);
  EXPECT_EQ(view->scaledImageCache().size(), QSize(80, 80));
  EXPECT_EQ(shown.pixel(20, 40), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(60, 40), qRgb(0, 0, 255));
}

// The programs' own loop: the pixels come back through Qt's event loop.
TEST(ImageEventLoopTest, PixelsArriveThroughQtsEventLoop) {
  foundation::RunLoop::setMain(std::make_shared<foundation::EventLoopRunLoop>());
  auto view = std::make_shared<appkit::ImageView>();
  view->setFrame(Rect(0, 0, 10, 10));
  const auto image = Image::initWithData(data(encoded(solid(10, 10, Qt::red), "PNG")));
  view->setImage(image);
  appkit::renderViewToImage(*view, 1.0);
  EXPECT_FALSE(view->needsDisplay());
  QElapsedTimer waited;
  waited.start();
  while (image->loadStatus() == Image::LoadStatus::Loading && waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  EXPECT_EQ(image->loadStatus(), Image::LoadStatus::Loaded);
  EXPECT_TRUE(view->needsDisplay());
  foundation::RunLoop::setMain(nullptr);
}
