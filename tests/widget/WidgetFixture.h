#pragma once

// The widget as the host runs it, on the manual run loop and clock, against a
// real container in a private runtime directory, with a recording opener.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QImage>

#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/Workspace.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/notification_center/ExtensionLoader.h"
#include "tests/support/TemporaryRuntimeDirectory.h"
#include "widget/ArtworkDate.h"
#include "widget/PlayerLink.h"
#include "widget/TodayViewController.h"

namespace widget_test {

namespace fs = std::filesystem;

using widget::appGroupIdentifier;
using widget::decodePlaybackState;
using widget::PlaybackValues;
using widget::TodayViewController;

inline constexpr double kWidth = 320;

// A real image file's bytes: a PNG of one colour.
inline std::string pngBytes(int width, int height, QColor color = Qt::red) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

inline std::optional<PlaybackValues> values(const std::string& json) {
  return decodePlaybackState(foundation::Data(json));
}

// A frame in the root's coordinates, which are the window's.
inline appkit::Rect frameInRoot(const appkit::View& view) {
  appkit::Rect frame = view.frame();
  for (auto parent = view.superview(); parent && parent->superview();
       parent = parent->superview()) {
    frame.origin.x += parent->frame().x();
    frame.origin.y += parent->frame().y();
  }
  return frame;
}

class WidgetFixture : public testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<foundation::ManualClock>();
    foundation::Clock::setCurrent(clock);
    loop = std::make_shared<foundation::ManualRunLoop>(clock);
    foundation::RunLoop::setMain(loop);
    appkit::Workspace::sharedWorkspace()->setOpener([this](const appkit::URLOpenRequest& request) {
      opened.push_back(request);
      return openSucceeds;
    });
    // The artwork's time as a new process has it: none yet.
    widget::ArtworkDate::setShared(std::make_shared<widget::ArtworkDate>());
    widget::registerWidgetClasses();
  }

  void TearDown() override {
    // The run loop's timers hold the controller; letting go of the loop ends it.
    foundation::RunLoop::setMain(nullptr);
    window.reset();
    controller.reset();
    loop.reset();
    foundation::Clock::setCurrent(nullptr);
    widget::ArtworkDate::setShared(nullptr);
    appkit::Workspace::sharedWorkspace()->setOpener({});
  }

  // Loads the widget through its manifest, as the host does, at time 0, and
  // shows it in a window of the width the host gives it.
  void load(double width = kWidth) {
    controller = std::dynamic_pointer_cast<TodayViewController>(
        notification_center::loadExtension(notification_center::defaultExtensionManifestPath()));
    ASSERT_NE(controller, nullptr);
    root = controller->view();
    window = std::make_shared<appkit::Window>();
    window->setContentView(root);
    layOut(width);
  }

  // What the host does after content changed: the width stays, the height is
  // what the content needs, in whole points as a window's is.
  void layOut(std::optional<double> width = std::nullopt) {
    const double w = width.value_or(window->frame().width());
    window->setFrame(appkit::Rect(0, 0, w, std::ceil(root->fittingSize().height)));
    root->layoutSubtreeIfNeeded();
  }

  void advanceTo(double monotonicTime) { loop->runUntil(monotonicTime); }

  void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream(container / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  void removeFile(const std::string& name) { fs::remove(container / name); }
  void writeState(const std::string& json) { writeFile("playbackstate.dat", json); }
  void writeLastState(const std::string& json) { writeFile("playbackstate-last.dat", json); }
  // The artwork with a modification time in whole seconds since 1970.
  void writeArtwork(const std::string& bytes, std::int64_t modifiedAt) {
    writeFile("playbackimage.dat", bytes);
    const timespec times[2] = {{modifiedAt, 0}, {modifiedAt, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (container / "playbackimage.dat").c_str(), times, 0), 0);
  }

  std::vector<std::string> openedURLs() const {
    std::vector<std::string> texts;
    for (const auto& request : opened) texts.push_back(request.url.absoluteString());
    return texts;
  }

  // The track layout: both idle constraints off, the four views shown.
  bool showsTrackLayout() const {
    const auto& c = controller->views();
    return !c.buttonsOnTopConstraint->isActive() && !c.buttonsCenteredConstraint->isActive() &&
           !c.seekSlider->isHidden() && !c.elapsedLabel->isHidden() &&
           !c.remainingLabel->isHidden() && !c.albumArt->isHidden();
  }
  bool showsIdleLayout() const {
    const auto& c = controller->views();
    return c.buttonsOnTopConstraint->isActive() && c.buttonsCenteredConstraint->isActive() &&
           c.seekSlider->isHidden() && c.elapsedLabel->isHidden() && c.remainingLabel->isHidden() &&
           c.albumArt->isHidden();
  }
  // Exactly one of the two is visible.
  bool showsPauseButton() const {
    EXPECT_NE(controller->views().playButton->isHidden(),
              controller->views().pauseButton->isHidden());
    return controller->views().playButton->isHidden();
  }

  // A press and release at the centre of a view, through the window.
  void click(const appkit::View& view) {
    const appkit::Point centre{frameInRoot(view).midX(), frameInRoot(view).midY()};
    window->sendEvent({appkit::Event::Type::MouseDown, centre, clock->monotonicNow()});
    window->sendEvent({appkit::Event::Type::MouseUp, centre, clock->monotonicNow()});
  }

  test_support::TemporaryRuntimeDirectory runtime;
  const fs::path container = runtime.makeContainer(appGroupIdentifier());
  std::shared_ptr<foundation::ManualClock> clock;
  std::shared_ptr<foundation::ManualRunLoop> loop;
  std::vector<appkit::URLOpenRequest> opened;
  bool openSucceeds = true;
  std::shared_ptr<TodayViewController> controller;
  std::shared_ptr<appkit::View> root;
  std::shared_ptr<appkit::Window> window;
};

}  // namespace widget_test
