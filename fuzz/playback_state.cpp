// Arbitrary bytes as state files, through decodePlaybackState and
// updateWithValues of a live controller loaded as the host loads it, with what
// must hold whatever the bytes say:
// - exactly one of play and pause is visible;
// - the idle layout is shown exactly when no track line is a non-empty string;
// - every label shows "", a value the input gave it, or that value doubled;
// - after an animated update that follows another or is followed by
//   startScrolling, a track label shows the latest value or its doubled form
//   ("" when it has none);
// - every view's frame is finite;
// and the widget is drawn after the last record.
//
// The input's first byte chooses, per record, the animated (poll) or plain
// (host) path and whether startScrolling runs after it; the rest is up to four
// state records separated by the byte 0x1E.
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QGuiApplication>

#include "platform/appkit/View.h"
#include "platform/appkit/ViewRendering.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/Workspace.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notification_center/ExtensionLoader.h"
#include "tests/support/TemporaryRuntimeDirectory.h"
#include "widget/PlayerLink.h"
#include "widget/TodayViewController.h"

using widget::appGroupIdentifier;
using widget::decodePlaybackState;
using widget::registerWidgetClasses;
using widget::TodayViewController;

namespace {

constexpr char kRecordSeparator = '\x1e';
constexpr std::size_t kMaxRecords = 4;

struct Widget {
  std::shared_ptr<foundation::ManualClock> clock;
  std::shared_ptr<foundation::ManualRunLoop> loop;
  std::shared_ptr<TodayViewController> controller;
  std::shared_ptr<appkit::View> root;
  std::shared_ptr<appkit::Window> window;
};

Widget* loaded = nullptr;

void check(bool holds) {
  if (!holds) std::abort();
}

bool finiteFrames(const appkit::View& view) {
  const appkit::Rect f = view.frame();
  if (!std::isfinite(f.x()) || !std::isfinite(f.y()) || !std::isfinite(f.width()) ||
      !std::isfinite(f.height())) {
    return false;
  }
  for (const auto& sub : view.subviews()) {
    if (!finiteFrames(*sub)) return false;
  }
  return true;
}

bool isValueOrDoubled(const std::string& text, const std::string& value) {
  return text == value || text == value + " " + value;
}

// The texts a label may show: "" and every value the input gave its key.
using Seen = std::map<std::string, std::set<std::string>>;

bool shownTextWasGiven(const std::string& text, const std::set<std::string>& values) {
  if (text.empty()) return true;
  for (const auto& value : values) {
    if (isValueOrDoubled(text, value)) return true;
  }
  return false;
}

void layOut() {
  auto& w = *loaded;
  w.window->setFrame(appkit::Rect(0, 0, 320, w.root->fittingSize().height));
  w.root->layoutSubtreeIfNeeded();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("VESK_SOURCE_DIR", VESK_FUZZ_SOURCE_DIR, 0);
  new QGuiApplication(*argc, *argv);

  // An empty container of our own, so that nothing the controller reads at
  // load comes from elsewhere; a static, so that it is removed at exit while
  // the widget is left to the process's end.
  static test_support::TemporaryRuntimeDirectory runtime;
  runtime.makeContainer(appGroupIdentifier());
  loaded = new Widget;
  loaded->clock = std::make_shared<foundation::ManualClock>();
  foundation::Clock::setCurrent(loaded->clock);
  loaded->loop = std::make_shared<foundation::ManualRunLoop>(loaded->clock);
  foundation::RunLoop::setMain(loaded->loop);
  appkit::Workspace::sharedWorkspace()->setOpener(
      [](const appkit::URLOpenRequest&) { return true; });
  registerWidgetClasses();
  loaded->controller = std::dynamic_pointer_cast<TodayViewController>(
      notification_center::loadExtension(notification_center::defaultExtensionManifestPath()));
  if (!loaded->controller) std::abort();
  loaded->root = loaded->controller->view();
  loaded->window = std::make_shared<appkit::Window>();
  loaded->window->setContentView(loaded->root);
  layOut();
  // The first text shown loads the font configuration, which Qt keeps for the
  // process: done here, before the per-input leak checks start.
  loaded->controller->updateWithValues(
      decodePlaybackState(foundation::Data(R"({"title":"Warm-up title, wider than the holder"})")),
      true, {});
  layOut();
  appkit::renderViewToImage(*loaded->root, 2.0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  auto& c = *loaded->controller;
  const auto& v = c.views();
  const std::uint8_t mode = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Every input starts from the same state: time labels empty, nothing
  // remembered, the idle layout.
  c.updateWithValues(decodePlaybackState(foundation::Data(R"({"elapsed":"","remaining":""})")),
                     true, {});
  layOut();

  std::vector<std::string_view> records;
  for (std::size_t start = 0; records.size() < kMaxRecords;) {
    const std::size_t end = rest.find(kRecordSeparator, start);
    records.push_back(rest.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  Seen seen;
  bool lastAnimated = true;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const bool animate = (mode >> i) & 1;
    const bool startScrolling = (mode >> (i + 4)) & 1;
    const auto values = decodePlaybackState(foundation::Data(std::string(records[i])));
    bool anyTrackLine = false;
    std::map<std::string, std::string> latest;
    if (values) {
      for (const char* key : {"artist", "album", "title", "elapsed", "remaining"}) {
        if (const auto text = values->stringForKey(key)) {
          seen[key].insert(*text);
          latest[key] = *text;
        }
      }
      for (const char* key : {"artist", "album", "title"}) {
        anyTrackLine |= latest.count(key) && !latest[key].empty();
      }
    }

    bool handled = false;
    c.updateWithValues(values, animate, [&](auto) { handled = true; });
    check(handled);
    if (startScrolling) c.startScrolling(nullptr);
    layOut();

    check(v.playButton->isHidden() != v.pauseButton->isHidden());
    const bool idle = v.buttonsOnTopConstraint->isActive() &&
                      v.buttonsCenteredConstraint->isActive() && v.seekSlider->isHidden() &&
                      v.elapsedLabel->isHidden() && v.remainingLabel->isHidden() &&
                      v.albumArt->isHidden();
    const bool track = !v.buttonsOnTopConstraint->isActive() &&
                       !v.buttonsCenteredConstraint->isActive() && !v.seekSlider->isHidden() &&
                       !v.elapsedLabel->isHidden() && !v.remainingLabel->isHidden() &&
                       !v.albumArt->isHidden();
    check(anyTrackLine ? track : idle);

    const std::pair<const char*, const appkit::TextField*> labels[] = {
        {"artist", v.artistLabel.get()},
        {"album", v.albumLabel.get()},
        {"title", v.titleLabel.get()},
        {"elapsed", v.elapsedLabel.get()},
        {"remaining", v.remainingLabel.get()}};
    for (const auto& [key, label] : labels) {
      check(shownTextWasGiven(label->stringValue(), seen[key]));
    }
    if (animate && (lastAnimated || startScrolling)) {
      for (std::size_t k = 0; k < 3; ++k) {
        const auto& [key, label] = labels[k];
        check(isValueOrDoubled(label->stringValue(), latest.count(key) ? latest[key] : ""));
      }
    }
    lastAnimated = animate;
    check(finiteFrames(*loaded->root));
  }
  appkit::renderViewToImage(*loaded->root, 2.0);
  return 0;
}
