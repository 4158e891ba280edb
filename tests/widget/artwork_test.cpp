// The artwork from the container's file to the view: what the main thread
// reads, what is decoded, at what size, and what shows meanwhile.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <QElapsedTimer>
#include <QImageWriter>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "tests/platform/appkit/images/hostile_images.h"
#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

using State = appkit::ImageView::ImageState;

std::string jpegBytes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(30, 90, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "JPEG").write(image);
  return bytes.toStdString();
}

// The bytes this thread has read through read(2) and its kin so far.
std::uint64_t bytesReadByThisThread() {
  std::ifstream io("/proc/thread-self/io");
  std::string name;
  std::uint64_t value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return 0;
}

class ArtworkTest : public WidgetFixture {
 protected:
  // Runs what the artwork's worker hands back, and the widget's time on,
  // until the view has stopped waiting for pixels, or five seconds have passed.
  void finishDecoding() {
    QElapsedTimer waited;
    waited.start();
    while (controller->views().albumArt->imageState() == State::Decoding &&
           waited.elapsed() < 5000) {
      loop->waitForPerformedBlock(0.01);
      advanceTo(clock->monotonicNow() + 0.01);
    }
  }
  const QImage& shownPixels() const {
    return controller->views().albumArt->shownImage()->representations().front().pixels;
  }
};

TEST_F(ArtworkTest, TheMainThreadReadsOnlyTheHeaderOfALargeFile) {
  writeState(R"({"title": "Song"})");
  // A valid header claiming a small picture, then 40 MiB that are no image.
  std::string file = pngBytes(64, 64);
  file.resize(file.size() + (40u << 20), '\0');
  writeArtwork(file, 1'700'000'000);
  load();
  const std::uint64_t before = bytesReadByThisThread();
  controller->updateImage();
  const std::uint64_t read = bytesReadByThisThread() - before;
  EXPECT_LE(read, 1u << 20) << "the main thread read " << read << " bytes";
  ASSERT_NE(controller->views().albumArt->image(), nullptr);
  EXPECT_EQ(controller->views().albumArt->imageState(), State::Decoding);
  // The whole file is read on the worker; the picture before the junk shows.
  finishDecoding();
  EXPECT_EQ(controller->views().albumArt->imageState(), State::Shown);

  // Over the artwork cap, it is refused from its size alone.
  file.resize(widget::kMaxArtworkFileLength + 1, '\0');
  writeArtwork(file, 1'700'000'001);
  controller->updateImage();
  EXPECT_EQ(controller->views().albumArt->image(), nullptr);
}

TEST_F(ArtworkTest, TheSameBytesAreDecodedOnceAndNoFrameGoesBlank) {
  writeState(R"({"title": "Song"})");
  const std::string red = pngBytes(40, 40, Qt::red);
  writeArtwork(red, 1'700'000'000);
  load();
  // The host's first update, then the first poll reads the same file again.
  controller->updateImage();
  finishDecoding();
  ASSERT_EQ(controller->views().albumArt->imageState(), State::Shown);
  const qint64 first = shownPixels().cacheKey();

  // The poll itself: what it leaves on screen before any pixels come back.
  controller->timer(nullptr);
  EXPECT_EQ(controller->views().albumArt->imageState(), State::Decoding);
  ASSERT_NE(controller->views().albumArt->shownImage(), nullptr) << "an empty artwork frame";
  EXPECT_NE(appkit::renderViewToImage(*controller->views().albumArt, 1.0).pixel(20, 20), 0u);
  finishDecoding();
  ASSERT_EQ(controller->views().albumArt->imageState(), State::Shown);
  // The pixels kept from the first decode: nothing was decoded again.
  EXPECT_EQ(shownPixels().cacheKey(), first);

  // Other bytes are decoded; the same bytes rewritten later are not.
  writeArtwork(pngBytes(40, 40, Qt::blue), 1'700'000'001);
  advanceTo(1.0);
  finishDecoding();
  ASSERT_EQ(controller->views().albumArt->imageState(), State::Shown);
  const qint64 blue = shownPixels().cacheKey();
  EXPECT_NE(blue, first);
  EXPECT_EQ(shownPixels().pixel(5, 5), qRgb(0, 0, 255));
  writeArtwork(pngBytes(40, 40, Qt::blue), 1'700'000'002);
  advanceTo(1.5);
  finishDecoding();
  ASSERT_EQ(controller->views().albumArt->imageState(), State::Shown);
  EXPECT_EQ(shownPixels().cacheKey(), blue);
}

TEST_F(ArtworkTest, ArtworkIsDecodedToThePixelsTheViewShowsAtItsScale) {
  writeState(R"({"title": "Song"})");
  writeArtwork(jpegBytes(3000, 1500), 1'700'000'000);
  load();
  const double side = std::max(controller->views().albumArt->frame().width(),
                               controller->views().albumArt->frame().height());
  ASSERT_GT(side, 0.0);
  for (const double scale : {1.0, 2.0}) {
    window->setBackingScaleFactor(scale);
    controller->updateImage();
    finishDecoding();
    ASSERT_EQ(controller->views().albumArt->imageState(), State::Shown) << scale;
    EXPECT_EQ(shownPixels().width(), int(std::ceil(side * scale))) << scale;
    EXPECT_NEAR(shownPixels().height(), std::ceil(side * scale) / 2, 1) << scale;
    // Still the picture's own size in points.
    EXPECT_EQ(controller->views().albumArt->image()->size(), (appkit::Size{3000, 1500}));
  }
}

// The worker decodes the file as it reads it, checking each piece before the
// reader sees it: every format comes out as the same bytes decoded in memory
// do, and a JPEG with one scan too many is still refused.
TEST_F(ArtworkTest, AFileIsDecodedAsItStreamsAsTheSameBytesInMemoryAre) {
  writeState(R"({"title": "Song"})");
  load();
  const int side = int(std::ceil(std::max(controller->views().albumArt->frame().width(),
                                          controller->views().albumArt->frame().height())));
  ASSERT_GT(side, 0);
  const int room = int(appkit::kMaxJPEGScans) -
                   int(foundation::countJPEGScans(hostile::jpegWithEmptyScans(0).toStdString(),
                                                  appkit::kMaxJPEGScans));
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"PNG", hostile::encoded(hostile::noise(400, 300), "PNG")},
      {"JPEG", hostile::encoded(hostile::noise(1200, 900), "JPEG")},
      {"progressive JPEG", hostile::encoded(hostile::noise(900, 1200), "JPEG", true)},
      {"JPEG at the scan bound", hostile::jpegWithEmptyScans(room)},
      {"BMP", hostile::encoded(hostile::noise(200, 120), "BMP")},
      {"WebP", hostile::encoded(hostile::noise(300, 200), "WEBP")},
      {"GIF", hostile::twoFrameGif()},
  };
  std::int64_t time = 1'700'000'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeArtwork(c.bytes.toStdString(), ++time);
    controller->updateImage();
    finishDecoding();
    ASSERT_EQ(controller->views().albumArt->imageState(), State::Shown);
    const auto inMemory = appkit::decodeImage(c.bytes.toStdString(), side);
    ASSERT_EQ(inMemory.status, appkit::ImageDecodeStatus::Decoded);
    EXPECT_EQ(shownPixels(), inMemory.image);
  }
  writeArtwork(hostile::jpegWithEmptyScans(room + 1).toStdString(), ++time);
  controller->updateImage();
  finishDecoding();
  EXPECT_EQ(controller->views().albumArt->imageState(), State::Failed);
}

}  // namespace
}  // namespace widget_test
