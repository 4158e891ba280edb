// Showing new artwork: the main thread's share of what the widget's
// updateImage does (make the image from the file's bytes, set it on the
// artwork view), and, in the same run, the worker's decode time and how long
// the pixels take to reach the main thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <fstream>

#include <QTemporaryDir>

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include "platform/appkit/controls/ImageView.h"
#include "platform/appkit/images/Image.h"
#include "platform/appkit/images/ImageDecodeWorker.h"
#include "platform/appkit/images/ImageDecoder.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/EventLoopRunLoop.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

QByteArray coverJPEG(int side) {
  // Smooth gradients with some texture, as a photograph's cover compresses.
  QImage image(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < side; ++x) {
      row[x] = qRgb((x * 255) / side, (y * 255) / side, ((x ^ y) & 0x3f) + 96);
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "JPEG");
  writer.setQuality(90);
  writer.write(image);
  return bytes;
}

// The worst the header parse meets: a JPEG start followed by the most tiny
// segments it walks, then 64 MiB that are no frame.
QByteArray headerWithoutFrame() {
  QByteArray bytes = QByteArray::fromHex("ffd8");
  for (int i = 0; i < 5000; ++i) bytes += QByteArray::fromHex("ffe00002");
  bytes += QByteArray(64 << 20, '\0');
  return bytes;
}

void showArtwork(benchmark::State& state, const QByteArray& file) {
  foundation::RunLoop::setMain(std::make_shared<foundation::EventLoopRunLoop>());
  const foundation::Data data(file.toStdString());
  auto view = std::make_shared<appkit::ImageView>();
  std::atomic<std::int64_t> decodeNanoseconds{0};
  // The decoder initWithData uses, timed where it runs.
  const appkit::Image::Decode timedDecode = [&](std::string_view bytes) {
    const auto start = Clock::now();
    auto result = appkit::decodeImage(bytes, appkit::kMaxArtworkPixelSide);
    decodeNanoseconds += (Clock::now() - start).count();
    return result;
  };
  double arrivalSeconds = 0.0;
  std::int64_t images = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    view->setImage(appkit::Image::initWithData(data, timedDecode));
    const auto returned = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(returned - start).count());

    const auto image = view->image();
    if (!image) continue;
    ++images;
    while (image->loadStatus() == appkit::Image::LoadStatus::Loading) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    arrivalSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (image->loadStatus() != appkit::Image::LoadStatus::Loaded) {
      state.SkipWithError("the artwork did not decode");
      break;
    }
  }
  if (images > 0) {
    state.counters["worker_decode_ms"] = decodeNanoseconds / 1e6 / double(images);
    state.counters["pixels_arrive_ms"] = arrivalSeconds * 1e3 / double(images);
  }
  state.SetLabel(std::to_string(file.size() / 1024) + " KiB file");
  view->setImage(nullptr);
  foundation::RunLoop::setMain(nullptr);
}

void BM_UpdateImageCover3000(benchmark::State& state) {
  static const QByteArray cover = coverJPEG(3000);
  showArtwork(state, cover);
}
// Each pass waits for its decode, so the count is fixed rather than timed.
BENCHMARK(BM_UpdateImageCover3000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

// No image at all, but the bytes are a 64 MiB file: the main thread reads
// only its header all the same.
void BM_UpdateImageLargeFileWithNoFrame(benchmark::State& state) {
  static const QByteArray file = headerWithoutFrame();
  showArtwork(state, file);
}
BENCHMARK(BM_UpdateImageLargeFileWithNoFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The main thread's share of showing a 54 MB artwork file, from the open to
// the image set on the view: now only its header is read here (the whole
// file on the worker); before, all of it was, and then refused. The file is
// a real one in a private folder; the first loads bring it into the page
// cache, as a player's fresh write would have.
void mainThreadFor54MBFile(benchmark::State& state, bool wholeRead, bool validHeader) {
  foundation::RunLoop::setMain(std::make_shared<foundation::EventLoopRunLoop>());
  QTemporaryDir dir;
  const std::string path = dir.filePath("playbackimage.dat").toStdString();
  {
    std::ofstream file(path, std::ios::binary);
    const QByteArray start = validHeader ? coverJPEG(64).left(600) : QByteArray("no image");
    file.write(start.constData(), start.size());
    const std::string rest(54'000'000 - start.size(), '\x5a');
    file.write(rest.data(), std::streamsize(rest.size()));
  }
  const auto url = foundation::URL::fileURLWithPath(path);
  auto& files = foundation::FileManager::defaultManager();
  auto view = std::make_shared<appkit::ImageView>();
  auto lane = std::make_shared<appkit::ImageDecodeLane>();
  constexpr std::size_t kCap = 64 << 20;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (wholeRead) {
      const auto bytes = files.contentsOfURL(url, kCap);
      view->setImage(bytes ? appkit::Image::initWithData(*bytes) : nullptr);
    } else {
      view->setImage(appkit::Image::initWithContentsOfFile(files.fileForReadingURL(url, kCap),
                                                           {kCap, 172, lane}));
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    // The worker's part is not timed; each pass waits for it, so none piles up.
    while (!lane->isIdle() || appkit::ImageDecodeWorker::runningDecodes() > 0) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    view->setImage(nullptr);
  }
  foundation::RunLoop::setMain(nullptr);
}

void BM_MainThreadFor54MBFileNoImage(benchmark::State& state) {
  mainThreadFor54MBFile(state, false, false);
}
BENCHMARK(BM_MainThreadFor54MBFileNoImage)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MainThreadFor54MBFileWithAHeader(benchmark::State& state) {
  mainThreadFor54MBFile(state, false, true);
}
BENCHMARK(BM_MainThreadFor54MBFileWithAHeader)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

// For comparison, the whole read on the main thread, as it was.
void BM_MainThreadFor54MBFileReadWhole(benchmark::State& state) {
  mainThreadFor54MBFile(state, true, false);
}
BENCHMARK(BM_MainThreadFor54MBFileReadWhole)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
