// The compositor on the widget's marquee: a 320 x 150 window at scale 2 with
// three rasterized text labels in a masking holder, the title in a pass.
// "Moving" is one frame while the title moves; "drawn anew" is the same frame
// with rasterization off, so the text is laid out and drawn every frame; the
// idle second counts the frames produced while nothing changes (goal: 0);
// "light" is the moving frame in the light look, whose vibrant text is
// multiplied into the panel instead of added.
// Goal: a moving frame at least 5 times cheaper than drawing anew, and under
// 0.3 ms.

#include <benchmark/benchmark.h>
#include <QGuiApplication>

#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/Font.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/quartz/BasicAnimation.h"
#include "platform/quartz/Compositor.h"

namespace {
constexpr double kScale = 2.0;
constexpr double kPassSpeed = 20.0;  // points a second

std::shared_ptr<appkit::TextField> label(const std::string& text, double size, float white) {
  auto field = std::make_shared<appkit::TextField>();
  field->setBezeled(false);
  field->setBordered(false);
  field->setEditable(false);
  field->setDrawsBackground(false);
  field->setFont(appkit::Font::systemFontOfSize(size));
  field->setTextColor(appkit::Color::colorWithDeviceWhite(white, 1.0f));
  field->setStringValue(text);
  field->setWantsLayer(true);
  return field;
}

struct Scene {
  explicit Scene(bool rasterize, std::shared_ptr<appkit::Appearance> look = nullptr) {
    foundation::Clock::setCurrent(clock);
    foundation::RunLoop::setMain(loop);
    window->setAppearance(std::move(look));
    window->setFrame(appkit::Rect(0, 0, 320, 150));
    window->setBackingScaleFactor(kScale);
    window->setContentView(root);
    holder->setWantsLayer(true);
    holder->layer()->setMasksToBounds(true);
    holder->setFrame(appkit::Rect(106, 10, 200, 60));
    root->addSubview(holder);
    const std::string value = "A Title Far Too Long For The Holder, Which Therefore Scrolls";
    title = label(value + " " + value, 13.5, 238 / 255.0f);
    auto artist = label("An Artist", 12.5, 238 / 255.0f);
    auto album = label("An Album", 12.5, 139 / 255.0f);
    double y = 0;
    for (const auto& field : {title, artist, album}) {
      const auto size = field->intrinsicContentSize();
      field->setFrame(appkit::Rect(0, y, size.width, size.height));
      field->layer()->setShouldRasterize(rasterize);
      field->layer()->setRasterizationScale(kScale);
      holder->addSubview(field);
      y += size.height + 2;
    }
    passDistance = title->intrinsicContentSize().width / 2;
    settle();
  }
  ~Scene() {
    window.reset();
    foundation::RunLoop::setMain(nullptr);
    foundation::Clock::setCurrent(nullptr);
  }
  void startPass() {
    auto pass = quartz::BasicAnimation::animationWithKeyPath("transform");
    pass->setFromValue(quartz::Transform3D::identity());
    pass->setToValue(quartz::translate(quartz::Transform3D::identity(), -passDistance, 0, 0));
    // 20 points a second, as the marquee moves: some hours for the huge title.
    pass->setDuration(passDistance / kPassSpeed);
    title->layer()->addAnimation(pass, "transform");
  }
  void settle() {
    clock->advance(1.0);
    window->displayIfNeeded();
  }
  // One frame of the pass: one device pixel on.
  bool nextFrame() {
    if (!title->layer()->isAnimating()) startPass();  // the next pass, once one ended
    const auto before = window->framesProduced();
    clock->advance(1.0 / (kPassSpeed * kScale));
    window->displayIfNeeded();
    return window->framesProduced() > before;
  }

  std::shared_ptr<foundation::ManualClock> clock = std::make_shared<foundation::ManualClock>();
  std::shared_ptr<foundation::ManualRunLoop> loop =
      std::make_shared<foundation::ManualRunLoop>(clock);
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
  std::shared_ptr<appkit::View> root = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::View> holder = std::make_shared<appkit::View>();
  std::shared_ptr<appkit::TextField> title;
  double passDistance = 0;
};

void movingFrame(benchmark::State& state, bool rasterize,
                 std::shared_ptr<appkit::Appearance> look = nullptr) {
  Scene scene(rasterize, std::move(look));
  scene.startPass();
  scene.nextFrame();
  const auto bitmapsBefore = quartz::Compositor::rasterizations();
  std::int64_t frames = 0;
  for (auto _ : state) frames += scene.nextFrame();
  state.counters["frames"] = static_cast<double>(frames);
  // Bitmaps of rasterized layers drawn during the pass: none while it moves.
  state.counters["bitmapsDrawn"] =
      static_cast<double>(quartz::Compositor::rasterizations() - bitmapsBefore);
}

void BM_CompositorMovingFrameRasterized(benchmark::State& state) {
  movingFrame(state, true);
}
BENCHMARK(BM_CompositorMovingFrameRasterized)->Unit(benchmark::kMicrosecond);

void BM_CompositorMovingFrameRasterizedLight(benchmark::State& state) {
  movingFrame(state, true,
              appkit::Appearance::appearanceNamed(appkit::kAppearanceNameVibrantLight));
}
BENCHMARK(BM_CompositorMovingFrameRasterizedLight)->Unit(benchmark::kMicrosecond);

void BM_CompositorMovingFrameDrawnAnew(benchmark::State& state) {
  movingFrame(state, false);
}
BENCHMARK(BM_CompositorMovingFrameDrawnAnew)->Unit(benchmark::kMicrosecond);

// The same frame with a 64 KiB title: too wide to keep as a bitmap, so it is
// drawn directly, only where the holder lets it through.
void BM_CompositorMovingFrameHugeTitle(benchmark::State& state) {
  Scene scene(true);
  std::string huge;
  while (huge.size() < 64 * 1024) huge += "A Title Far Too Long For Any Holder ";
  scene.title->setStringValue(huge);
  const auto size = scene.title->intrinsicContentSize();
  scene.title->setFrame(appkit::Rect(0, 0, size.width, size.height));
  scene.passDistance = size.width / 2;
  scene.settle();
  scene.startPass();
  scene.nextFrame();
  std::int64_t frames = 0;
  for (auto _ : state) frames += scene.nextFrame();
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["titleWidth"] = size.width;
}
BENCHMARK(BM_CompositorMovingFrameHugeTitle)->Unit(benchmark::kMicrosecond);

// A second of a poll that finds nothing new, with no pass running.
void BM_CompositorIdleSecond(benchmark::State& state) {
  Scene scene(true);
  foundation::Timer::schedule(
      0.5, nullptr, [](foundation::Timer&) {}, true);
  std::uint64_t frames = 0;
  std::uint64_t requests = 0;
  for (auto _ : state) {
    const auto before = scene.window->framesProduced();
    const auto requestsBefore = scene.window->frameRequests();
    scene.loop->advanceBy(1.0);
    frames += scene.window->framesProduced() - before;
    requests += scene.window->frameRequests() - requestsBefore;
  }
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["frameRequests"] = static_cast<double>(requests);
}
BENCHMARK(BM_CompositorIdleSecond)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
