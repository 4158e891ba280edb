// Rendering the widget-sized scene: a title label, the seek slider and the
// artwork view showing a 3000 x 3000 picture, 320 x 150 points at scale 2.
// "First" includes scaling the artwork to the size it is shown at; "steady"
// is the redraw of an unchanged scene, which must stay under 1 ms.

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/controls/ImageView.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/images/Image.h"
#include "widget/views/TodaySlider.h"

using widget::views::TodaySlider;

namespace {
constexpr double kScale = 2.0;

// The gradient fills the whole rectangle, which matters because a new QImage starts with
// uninitialized pixels. The painter ends before the image is copied into the representation:
// copying a QImage that is still being painted makes a deep copy, here 3000 x 3000 x 4 bytes, or
// 36 MB.
std::shared_ptr<appkit::Image> artwork() {
  QImage pixels(3000, 3000, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&pixels);
  QLinearGradient gradient(0, 0, 3000, 3000);
  gradient.setColorAt(0, QColor(200, 40, 60));
  gradient.setColorAt(1, QColor(30, 60, 200));
  painter.fillRect(pixels.rect(), gradient);
  painter.end();
  return std::make_shared<appkit::Image>(std::vector<appkit::Image::Representation>{{pixels, 1.0}});
}

// The member initializers run before the constructor body, so the picture is painted and the views
// exist by the time they are arranged. Nothing here asks the window to display; the benchmarks
// render root straight into target.
struct Scene {
  Scene() {
    window->setFrame(appkit::Rect(0, 0, 320, 150));
    window->setBackingScaleFactor(kScale);
    window->setAppearance(appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantDark));
    window->setContentView(root);

    // The picture is square like its frame, so it fills all 86 x 86 points, which are 172 x 172
    // pixels at scale 2.
    art->setImageScaling(appkit::ImageScaling::ProportionallyUpOrDown);
    art->setImage(picture);
    art->setFrame(appkit::Rect(10, 10, 86, 86));
    root->addSubview(art);

    title->setBezeled(false);
    title->setBordered(false);
    title->setEditable(false);
    title->setDrawsBackground(false);
    title->setFont(appkit::Font::fontWithName("HelveticaNeue-Medium", 13.5));
    title->setTextColor(appkit::Color::colorWithDeviceWhite(238 / 255.0f, 1.0f));
    title->setStringValue("A Track Title That Is Fairly Long");
    // Measured only after the font and the text are set, since the size depends on both.
    const auto size = title->intrinsicContentSize();
    title->setFrame(appkit::Rect(106, 12, size.width, size.height));
    root->addSubview(title);

    slider->setControlSize(appkit::ControlSize::Mini);
    slider->setDoubleValue(0.4);
    slider->setFrame(appkit::Rect(106, 110, 200, 15));
    root->addSubview(slider);

    target = QImage(static_cast<int>(320 * kScale), static_cast<int>(150 * kScale),
                    QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 2, painting on the 640 x 300 pixels uses point coordinates, so the 320 x 150
    // layout covers the image exactly.
    target.setDevicePixelRatio(kScale);
  }

  std::shared_ptr<appkit::Image> picture = artwork();
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::ImageView> art = std::make_shared<appkit::ImageView>();
  std::shared_ptr<appkit::TextField> title = std::make_shared<appkit::TextField>();
  std::shared_ptr<TodaySlider> slider = std::make_shared<TodaySlider>();
  QImage target;
};

void BM_DrawSceneFirstRender(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    // A new image drops the scaled copy, as new artwork does.
    scene.art->setImage(nullptr);
    // The same picture object goes back each time, so painting the gradient stays out of the
    // timing.
    scene.art->setImage(scene.picture);
    appkit::renderViewIntoImage(*scene.root, scene.target);
    benchmark::DoNotOptimize(scene.target.constBits());
  }
}
BENCHMARK(BM_DrawSceneFirstRender)->Unit(benchmark::kMillisecond);

void BM_DrawSceneSteadyRender(benchmark::State& state) {
  Scene scene;
  // This untimed render takes the one-time work, such as scaling the artwork, out of the loop's
  // figures.
  appkit::renderViewIntoImage(*scene.root, scene.target);
  for (auto _ : state) {
    appkit::renderViewIntoImage(*scene.root, scene.target);
    benchmark::DoNotOptimize(scene.target.constBits());
  }
}
BENCHMARK(BM_DrawSceneSteadyRender)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is constructed, so the default has
  // to be in place before that. A value already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
