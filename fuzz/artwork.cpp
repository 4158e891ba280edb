// Arbitrary bytes as the artwork file: through the header check, the decode on
// its worker, and the image view's drawing at both screen densities in every
// scaling mode. scripts/fuzz caps the process's memory, so a picture that
// decodes to more than the caps allow fails the run.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <QGuiApplication>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/controls/ImageView.h"
#include "platform/appkit/images/Image.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"

namespace {

std::shared_ptr<foundation::ManualRunLoop> loop;

void finish(const appkit::Image& image) {
  // libFuzzer's own -timeout reports a decode that never ends.
  while (image.loadStatus() == appkit::Image::LoadStatus::Loading) {
    loop->waitForPerformedBlock(0.05);
    loop->runPerformedBlocks();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  new QGuiApplication(*argc, *argv);
  auto clock = std::make_shared<foundation::ManualClock>();
  foundation::Clock::setCurrent(clock);
  loop = std::make_shared<foundation::ManualRunLoop>(clock);
  foundation::RunLoop::setMain(loop);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto image = appkit::Image::initWithData(
      foundation::Data(std::string(reinterpret_cast<const char*>(data), size)));
  if (!image) return 0;
  finish(*image);
  if (image->loadStatus() == appkit::Image::LoadStatus::Loaded) {
    const auto& pixels = image->representations().front().pixels;
    if (pixels.width() > appkit::kMaxArtworkPixelSide ||
        pixels.height() > appkit::kMaxArtworkPixelSide) {
      std::abort();
    }
  }
  auto view = std::make_shared<appkit::ImageView>();
  view->setFrame(appkit::Rect(0, 0, 86, 86));
  view->setImage(image);
  for (const auto scaling :
       {appkit::ImageScaling::ProportionallyDown, appkit::ImageScaling::AxesIndependently,
        appkit::ImageScaling::None, appkit::ImageScaling::ProportionallyUpOrDown}) {
    view->setImageScaling(scaling);
    appkit::renderViewToImage(*view, 1.0);
    appkit::renderViewToImage(*view, 2.0);
  }
  return 0;
}
