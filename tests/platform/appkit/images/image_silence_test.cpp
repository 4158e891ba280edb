// A torn artwork file is the player's fault, not the widget's: decoding one
// prints nothing, while the program's own messages still reach stderr.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QtGlobal>

#include "platform/appkit/images/Image.h"
#include "platform/appkit/images/ImageDecodeWorker.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/ManualRunLoop.h"
#include "tests/platform/appkit/images/hostile_images.h"

namespace {

// What the process writes to file descriptor 2 while `body` runs.
template <typename Body>
std::string stderrOf(Body body) {
  QTemporaryDir dir;
  EXPECT_TRUE(dir.isValid());
  const std::string path = dir.filePath("stderr").toStdString();
  std::fflush(stderr);
  const foundation::FileDescriptor saved(::dup(2));
  std::FILE* capture = std::fopen(path.c_str(), "w");
  EXPECT_NE(capture, nullptr);
  ::dup2(::fileno(capture), 2);
  body();
  std::fflush(stderr);
  ::dup2(saved.get(), 2);
  std::fclose(capture);
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each format cut off halfway, as a player writing in place leaves it.
std::vector<std::pair<const char*, QByteArray>> tornImages() {
  std::vector<std::pair<const char*, QByteArray>> torn;
  for (const char* format : {"PNG", "JPEG", "WEBP"}) {
    const QByteArray whole = hostile::encoded(hostile::noise(96), format);
    EXPECT_GT(whole.size(), 200) << format;
    torn.emplace_back(format, whole.left(whole.size() / 2));
  }
  // Qt writes no GIF: ours is cut inside its first frame's data.
  const QByteArray gif = hostile::twoFrameGif();
  torn.emplace_back("GIF", gif.left(gif.indexOf(QByteArray::fromHex("2c")) + 12));
  return torn;
}

TEST(ImageSilenceTest, TornImagesOfEachFormatDecodeWithoutAWord) {
  // Qt would otherwise log to the journal when stderr is no terminal.
  qputenv("QT_FORCE_STDERR_LOGGING", "1");
  const auto torn = tornImages();
  const std::string printed = stderrOf([&] {
    // On the calling thread, as resource images are read, and on the workers,
    // as artwork is.
    for (const auto& [format, bytes] : torn) {
      appkit::decodeImage(bytes.toStdString());
    }
    auto clock = std::make_shared<foundation::ManualClock>();
    auto loop = std::make_shared<foundation::ManualRunLoop>(clock);
    foundation::RunLoop::setMain(loop);
    std::vector<std::shared_ptr<appkit::Image>> images;
    for (const auto& [format, bytes] : torn) {
      images.push_back(appkit::Image::initWithData(foundation::Data(bytes.toStdString())));
    }
    QElapsedTimer waited;
    waited.start();
    while (appkit::ImageDecodeWorker::runningDecodes() > 0 && waited.elapsed() < 5000) {
      QThread::msleep(1);
    }
    loop->runPerformedBlocks();
    foundation::RunLoop::setMain(nullptr);
  });
  EXPECT_EQ(printed, "");

  // The program's own warnings, outside the readers, still show.
  const std::string own = stderrOf([] { qWarning("the layout engine was rebuilt"); });
  EXPECT_NE(own.find("the layout engine was rebuilt"), std::string::npos) << own;
}

}  // namespace
