/*
 * Checks how images are decoded from bytes, looked up by name, fitted into a rectangle and drawn
 * by an ImageView. Inputs are built in memory: real pictures encoded by Qt, a noisy one cut short,
 * and handmade PNG and JPEG headers that claim sizes they carry no data for. Lookup tests write
 * pictures into a temporary directory and point VESK_RESOURCES_DIR at it, a setting shared by the
 * whole process, so it is unset again afterwards. View tests render at scales 1 and 2 and read
 * pixels back.
 */
#include <gtest/gtest.h>
#include <filesystem>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include "platform/appkit/GraphicsContext.h"
#include "platform/appkit/Image.h"
#include "platform/appkit/ImageDecoder.h"
#include "platform/appkit/ImageView.h"
#include "platform/appkit/ViewRendering.h"
#include "tests/platform/appkit/draw_test_support.h"

using appkit::Image;
using appkit::ImageDecodeStatus;
using appkit::ImageScaling;
using foundation::Rect;

namespace {
// Saved as PNG, which is lossless, such a picture comes back with exactly this colour, so tests
// can compare pixels for equality.
QImage solid(int width, int height, QColor color) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// The bytes travel with their length, so zero bytes inside the encoded data do not end it early.
foundation::Data data(const QByteArray& bytes) {
  return foundation::Data(bytes.toStdString());
}

// A noisy picture, so that its compressed data is long enough to cut short.
QImage noise(int side) {
  QImage image(side, side, QImage::Format_ARGB32);
  // A fixed seed gives the same picture on every run, so a cut at a given byte falls in the same
  // place.
  quint32 state = 12345;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Relies on unsigned 32-bit arithmetic wrapping around.
      state = state * 1664525u + 1013904223u;
      // Takes the upper 24 bits as colour, since the low bits of such a generator repeat quickly,
      // and forces the alpha to opaque.
      image.setPixel(x, y, 0xff000000u | (state >> 8));
    }
  }
  return image;
}

// PNG stores its integers with the highest byte first, whatever the byte order of the machine.
QByteArray bigEndian32(quint32 value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

// The checksum PNG requires for each chunk, computed bit by bit. It has to be right, or a reader
// could reject the header for its checksum before the claimed size matters.
quint32 crc32(const QByteArray& bytes) {
  quint32 crc = 0xffffffffu;
  for (char byte : bytes) {
    // The cast stops a negative char from being sign-extended into the upper 24 bits.
    crc ^= static_cast<quint8>(byte);
    // The bracket 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
    // polynomial is applied only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& payload) {
  const QByteArray body = QByteArray(type) + payload;
  const quint32 crc = crc32(body);
  // The length counts the payload alone, while the checksum covers the type and the payload.
  return bigEndian32(static_cast<quint32>(payload.size())) + body + bigEndian32(crc);
}

// A well-formed PNG header claiming a size, followed by a scrap of data.
QByteArray pngClaiming(quint32 width, quint32 height) {
  QByteArray header = bigEndian32(width) + bigEndian32(height);
  header += QByteArray::fromHex("0806000000");  // 8-bit RGBA
  // The image data is a few bytes whatever size is claimed, so a decoder that accepts the size
  // still fails on the pixels.
  return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", header) +
         pngChunk("IDAT", QByteArray::fromHex("789c636000000002000155")) + pngChunk("IEND", {});
}

// A baseline JPEG header (tables, frame, scan) claiming a size, and no image data.
QByteArray jpegClaiming(quint16 width, quint16 height) {
  QByteArray bytes = QByteArray::fromHex("ffd8");
  bytes += QByteArray::fromHex("ffdb004300") + QByteArray(64, '\x01');
  bytes += QByteArray::fromHex("ffc0001108");
  // A JPEG frame gives height before width, each as two bytes with the high one first: 60000 is
  // 0xEA60, written as EA then 60.
  bytes += char(height >> 8);
  bytes += char(height & 0xff);
  bytes += char(width >> 8);
  bytes += char(width & 0xff);
  bytes += QByteArray::fromHex("03011100021100031100");
  bytes += QByteArray::fromHex("ffda000c03010002000300003f00");
  bytes += QByteArray(16, '\0') + QByteArray::fromHex("ffd9");
  return bytes;
}
}  // namespace

TEST(ImageDecodeTest, DecodesWhateverTheFormatFromTheContent) {
  // The format's name is not passed on, so the decoder has only the bytes to go by. Colours are
  // not compared, because JPEG is lossy.
  for (const char* format : {"PNG", "JPEG", "BMP"}) {
    const auto result = appkit::decodeImage(encoded(solid(30, 20, Qt::red), format).toStdString());
    EXPECT_EQ(result.status, ImageDecodeStatus::Decoded) << format;
    EXPECT_EQ(result.image.size(), QSize(30, 20)) << format;
    EXPECT_EQ(result.image.format(), QImage::Format_ARGB32_Premultiplied) << format;
  }
  const auto image = Image::initWithData(data(encoded(solid(30, 20, Qt::red), "PNG")));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), (foundation::Size{30, 20}));
  // The reader's allocation limit is set explicitly, not left at Qt's default.
  EXPECT_EQ(QImageReader::allocationLimit(), appkit::kImageAllocationLimitMegabytes);
}

struct HostileCase {
  // Added to failure messages, because the generated test names are only index numbers.
  const char* what;
  QByteArray bytes;
  ImageDecodeStatus status;
};

class ImageHostileTest : public testing::TestWithParam<HostileCase> {};

// The same bytes go in twice: decodeImage tells why they were refused, while initWithData gives
// just a null pointer.
TEST_P(ImageHostileTest, GivesNoImage) {
  const auto& param = GetParam();
  const auto result = appkit::decodeImage(param.bytes.toStdString());
  EXPECT_EQ(result.status, param.status) << param.what;
  EXPECT_TRUE(result.image.isNull()) << param.what;
  EXPECT_EQ(Image::initWithData(data(param.bytes)), nullptr) << param.what;
}

// The noise hardly compresses: 64 by 64 pixels of three random bytes are about 12 KB, so 1500
// bytes end inside the pixel data, past the header. The last case claims 8001 x 4000 = 32,004,000
// pixels, one column over the limit. Names come from the index because GoogleTest allows no spaces
// in them.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ImageHostileTest,
    testing::Values(HostileCase{"empty", QByteArray(), ImageDecodeStatus::NotAnImage},
                    HostileCase{"text", QByteArray("{\"title\": \"not a picture\"}"),
                                ImageDecodeStatus::NotAnImage},
                    HostileCase{"truncated PNG", encoded(noise(64), "PNG").left(1500),
                                ImageDecodeStatus::Broken},
                    // TooLarge is only reached by reading the size from the header: these
                    // are refused before any pixel buffer is made.
                    HostileCase{"JPEG claiming 60000 x 60000", jpegClaiming(60000, 60000),
                                ImageDecodeStatus::TooLarge},
                    HostileCase{"PNG claiming 16000 x 16000", pngClaiming(16000, 16000),
                                ImageDecodeStatus::TooLarge},
                    HostileCase{"PNG claiming just over the limit", pngClaiming(8001, 4000),
                                ImageDecodeStatus::TooLarge}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::to_string(info.index); });

// Together with the 8001 x 4000 case this pins the limit as inclusive: 8000 x 4000 is 32,000,000
// pixels and must get past the size check.
TEST(ImageDecodeTest, HeaderAtTheLimitIsNotRefusedForItsSize) {
  // 32 megapixels exactly passes the size test and fails only on its data.
  EXPECT_EQ(appkit::decodeImage(pngClaiming(8000, 4000).toStdString()).status,
            ImageDecodeStatus::Broken);
}

// Gives each test its own empty resource directory, removed with the fixture, so pictures written
// by one test are not found by the next.
class ImageNamedTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    qputenv("VESK_RESOURCES_DIR", dir_.path().toUtf8());
  }
  void TearDown() override { qunsetenv("VESK_RESOURCES_DIR"); }
  // Returns void because ASSERT macros need that; a failed save ends this helper but not the test
  // that called it.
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
  // The size is in points: 4 x 4 pixels at 1x and 8 x 8 at 2x describe the same 4 x 4 points.
  EXPECT_EQ(image->size(), (foundation::Size{4, 4}));
  ASSERT_EQ(image->representations().size(), 2u);

  auto view = std::make_shared<appkit::ImageView>();
  // Without scaling the picture is drawn at its own size, which fills the view exactly, so the
  // colour read back tells which file was used.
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
  // The returned scale is that of the picture found, not the one asked for, so a caller has to
  // allow for the difference.
  EXPECT_EQ(image->bestRepresentationForScale(2.0).scale, 1.0);
  // A 2x picture alone is half as large in points.
  write("only2x@2x.png", solid(10, 6, Qt::green));
  EXPECT_EQ(Image::imageNamed("only2x")->size(), (foundation::Size{5, 3}));
}

TEST(ImageNamedShippedTest, TheEightButtonImagesHaveBothDensities) {
  // Removes any override, so that the lookup uses the images of the source tree.
  qunsetenv("VESK_RESOURCES_DIR");
  // The test runner is meant to set VESK_SOURCE_DIR; when it does not, this
  // file's place in the source tree gives the same root.
  if (qEnvironmentVariableIsEmpty("VESK_SOURCE_DIR")) {
    // Three steps up from tests/platform/appkit lead to the root; lexically_normal() folds the
    // dots by text alone, without consulting the disk.
    const auto root = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "..";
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
      // The second representation is the 2x one, so 27 by 26 points must come with 54 by 52
      // pixels.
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

// The picture is centred in what is left over: unscaled, x is (80 - 40) / 2 = 20 and y is (80 -
// 20) / 2 = 30. Growing in proportion takes the smaller of 80/40 and 80/20, so it doubles to 80 x
// 40 at y 20. ProportionallyDown leaves it alone because it already fits.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImageScalingTest,
    testing::Values(ScalingCase{ImageScaling::None, Rect(20, 30, 40, 20)},
                    ScalingCase{ImageScaling::ProportionallyUpOrDown, Rect(0, 20, 80, 40)},
                    ScalingCase{ImageScaling::ProportionallyDown, Rect(20, 30, 40, 20)},
                    ScalingCase{ImageScaling::AxesIndependently, Rect(0, 0, 80, 80)}));

// The width decides: 80/160 is 0.5 and 80/40 is 2, so the smaller factor gives 80 x 20, centred at
// y 30.
TEST(ImageScalingTest, ProportionallyDownShrinksOnlyWhatDoesNotFit) {
  EXPECT_EQ(
      appkit::imageRectForScaling({160, 40}, Rect(0, 0, 80, 80), ImageScaling::ProportionallyDown),
      Rect(0, 30, 80, 20));
}

TEST(ImageViewTest, LargeArtworkIsScaledOnceForTheSizeItIsShownAt) {
  // Left half red, right half blue, much larger than the view.
  QImage artwork = solid(600, 600, Qt::red);
  for (int y = 0; y < 600; ++y) {
    for (int x = 300; x < 600; ++x) artwork.setPixel(x, y, qRgb(0, 0, 255));
  }
  auto view = std::make_shared<appkit::ImageView>();
  view->setImageScaling(ImageScaling::ProportionallyUpOrDown);
  view->setImage(Image::initWithData(data(encoded(artwork, "PNG"))));
  view->setFrame(Rect(0, 0, 86, 86));

  const QImage first = appkit::renderViewToImage(*view, 2.0);
  const QImage cached = view->scaledImageCache();
  // The copy is held in device pixels: 86 points at scale 2 make 172.
  EXPECT_EQ(cached.size(), QSize(172, 172));
  // Columns 10 and 160 lie well to either side of the colour boundary at 86, where scaling may mix
  // red and blue.
  EXPECT_EQ(first.pixel(10, 86), qRgb(255, 0, 0));
  EXPECT_EQ(first.pixel(160, 86), qRgb(0, 0, 255));

  // A steady redraw uses the same copy; another scale makes a new one.
  appkit::renderViewToImage(*view, 2.0);
  // Qt gives a QImage a new cache key when its contents are replaced or altered, so an equal key
  // shows that the artwork was not scaled again.
  EXPECT_EQ(view->scaledImageCache().cacheKey(), cached.cacheKey());
  appkit::renderViewToImage(*view, 1.0);
  EXPECT_EQ(view->scaledImageCache().size(), QSize(86, 86));
  // Taking the image away must leave nothing drawn, even though a scaled copy had been made for
  // the earlier renderings.
  view->setImage(nullptr);
  EXPECT_TRUE(inkBounds(appkit::renderViewToImage(*view, 1.0)).isEmpty());
}
