// The host's side of the widget protocol, against a small widget of the
// test's own whose manifest and interface file are real files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "host/WidgetHost.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "platform/notification_center/ViewController.h"
#include "platform/notification_center/WidgetProviding.h"

namespace {

using notification_center::EdgeInsets;
using notification_center::UpdateResult;

// A widget whose one content view is as tall as its height constraint says.
class ProbeWidget : public notification_center::ViewController,
                    public notification_center::WidgetProviding {
 public:
  // The host creates the widget from the class name in the manifest, so a test has no hold on the
  // instance. These statics carry its wishes in and what it saw out. SetUp resets the first three;
  // the other two are overwritten when a host loads a widget and asks for its margins.
  static inline EdgeInsets wantedMargins;
  static inline std::vector<EdgeInsets> proposals;
  static inline int updates = 0;
  static inline bool loadedBeforeMargins = false;
  static inline std::shared_ptr<appkit::LayoutConstraint> heightConstraint;

  void viewDidLoad() override {
    auto content = std::make_shared<appkit::View>();
    content->setIdentifier("content");
    // Otherwise the content's frame would turn into constraints of its own and compete with the
    // ones added below.
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(content);
    const appkit::LayoutViews views = {{"content", content}};
    view()->addConstraints(
        appkit::LayoutConstraint::constraintsWithVisualFormat("H:|[content]|", 0, {}, views));
    // The gap below the content has priority 999, just under a required 1000, so it gives way when
    // something else fixes the root's height: a root held at 100 with content of 60 leaves 40
    // below instead of a conflict.
    view()->addConstraints(appkit::LayoutConstraint::constraintsWithVisualFormat(
        "V:|[content]-(0@999)-|", 0, {}, views));
    heightConstraint = appkit::LayoutConstraint::constraintWithItem(
        content, appkit::LayoutAttribute::Height, appkit::LayoutRelation::Equal, nullptr,
        appkit::LayoutAttribute::NotAnAttribute, 1.0, 60.0);
    view()->addConstraint(heightConstraint);
  }
  EdgeInsets widgetMarginInsetsForProposedMarginInsets(EdgeInsets proposed) override {
    loadedBeforeMargins = isViewLoaded();
    proposals.push_back(proposed);
    return wantedMargins;
  }
  void widgetPerformUpdateWithCompletionHandler(
      std::function<void(UpdateResult)> completionHandler) override {
    // The count goes up before the comparison, so the first request answers NewData and later ones
    // NoData. The answer is given before this method returns.
    completionHandler(++updates == 1 ? UpdateResult::NewData : UpdateResult::NoData);
  }
};

// Registered like the probe but without WidgetProviding, so a start with it can fail for that
// reason alone.
class PlainController : public notification_center::ViewController {};

class WidgetHostTest : public testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    // SetUp runs before each test, but the registry is shared by the whole process, so the classes
    // are registered just once.
    if (!registered) {
      auto& registry = notification_center::ViewControllerClassRegistry::shared();
      registry.registerClass<ProbeWidget>("ProbeWidget");
      registry.registerClass<PlainController>("PlainController");
      registered = true;
    }
    ProbeWidget::wantedMargins = {};
    ProbeWidget::proposals.clear();
    ProbeWidget::updates = 0;
    ASSERT_TRUE(dir.isValid());
    // The width of 100 differs from the widths the tests start a host with, so a frame of 280
    // shows that the host's width won.
    write("probe.json", R"({"rootView": {"class": "View", "width": 100}})");
    manifest = write("extension.json",
                     R"({"principalClass": "ProbeWidget", "interfaceFile": "probe.json"})");
  }

  // EXPECT, because ASSERT needs a function that returns void. The file closes when `out` goes out
  // of scope, so the bytes are written before a host reads them.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile out(dir.filePath(name));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return out.fileName();
  }

  // Reads `manifest` at the time of the call, so a test can point it at another file first. Hosts
  // started in one test share the one window.
  std::unique_ptr<host::WidgetHost> start(double width = 320) {
    return std::make_unique<host::WidgetHost>(manifest.toStdString(), window, width);
  }

  QTemporaryDir dir;
  QString manifest;
  std::shared_ptr<appkit::Window> window = std::make_shared<appkit::Window>();
};

TEST_F(WidgetHostTest, TheRootFillsTheWindowWhenTheWidgetAsksForNoMargins) {
  const auto host = start(280);
  ASSERT_EQ(ProbeWidget::proposals.size(), 1u);
  EXPECT_EQ(ProbeWidget::proposals[0], host::WidgetHost::kProposedMarginInsets);
  EXPECT_TRUE(ProbeWidget::loadedBeforeMargins) << "margins were asked before viewDidLoad";
  EXPECT_EQ(window->frame().width(), 280);
  EXPECT_EQ(window->frame().height(), 60);
  EXPECT_EQ(host->rootView()->frame(), appkit::Rect(0, 0, 280, 60));
  EXPECT_EQ(host->rootView()->subviews()[0]->frame(), appkit::Rect(0, 0, 280, 60));
}

TEST_F(WidgetHostTest, TheContentIsLaidOutInsideTheMarginsTheWidgetAsksFor) {
  // Top 5, left 10, bottom 15, right 20: the root is 300 - 10 - 20 = 270 wide, and the window 5 +
  // 60 + 15 = 80 high.
  ProbeWidget::wantedMargins = {5, 10, 15, 20};
  const auto host = start(300);
  EXPECT_EQ(window->frame().height(), 80);
  EXPECT_EQ(host->rootView()->frame(), appkit::Rect(10, 5, 270, 60));

  // Margins that would push the content out of the window count as none.
  ProbeWidget::wantedMargins = {-5, -1e9, std::nan(""), 0};
  // NaN fails every ordered comparison, so looking only for values below zero would let it
  // through.
  const auto other = start(300);
  EXPECT_EQ(other->marginInsets(), (EdgeInsets{0, 0, 0, 0}));
}

TEST_F(WidgetHostTest, TheHeightFollowsTheContent) {
  const auto host = start();
  EXPECT_FALSE(host->fitToContent());
  // Frames land on whole pixels, and the window takes whole points: the
  // content's frame always fits inside.
  struct Case {
    double content, shown;
  };
  // The shown height goes from 60 to 25, 24 and back to 60, so each step is a real change and
  // fitToContent must return true.
  for (const Case c : {Case{24.6, 25}, Case{24.4, 24}, Case{60, 60}}) {
    ProbeWidget::heightConstraint->setConstant(c.content);
    EXPECT_TRUE(host->fitToContent()) << c.content;
    EXPECT_EQ(window->frame().height(), c.shown) << c.content;
    EXPECT_EQ(window->frame().width(), 320);
    EXPECT_EQ(host->rootView()->frame().height(), c.shown);
    EXPECT_EQ(host->rootView()->subviews()[0]->frame().height(), c.shown);
  }
}

TEST_F(WidgetHostTest, AnUpdateIsRequestedEachTimeTheWidgetComesIntoView) {
  const auto host = start();
  EXPECT_EQ(ProbeWidget::updates, 0) << "not before it is shown";
  EXPECT_FALSE(host->lastUpdateResult());
  host->widgetDidAppear();
  EXPECT_EQ(ProbeWidget::updates, 1);
  EXPECT_EQ(host->lastUpdateResult(), UpdateResult::NewData);
  host->widgetDidAppear();  // still in view: nothing new to ask
  EXPECT_EQ(ProbeWidget::updates, 1);
  host->widgetDidDisappear();
  host->widgetDidAppear();
  EXPECT_EQ(ProbeWidget::updates, 2);
  EXPECT_EQ(host->lastUpdateResult(), UpdateResult::NoData);
}

TEST_F(WidgetHostTest, AnExtensionThatCannotStartSaysWhy) {
  // Expects the start to throw a runtime_error whose message contains `words`. An exception of
  // another type escapes the lambda, and gtest then fails the test.
  const auto fails = [&](const QByteArray& manifestText, const std::string& words) {
    manifest = write("bad.json", manifestText);
    try {
      start();
      ADD_FAILURE() << "started: " << manifestText.toStdString();
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(words), std::string::npos) << error.what();
    }
  };
  fails(R"({"principalClass": "NoSuchWidget", "interfaceFile": "probe.json"})",
        "no controller class is named \"NoSuchWidget\"");
  fails(R"({"principalClass": "PlainController", "interfaceFile": "probe.json"})",
        "provides no widget");
  fails(R"({"principalClass": "ProbeWidget", "interfaceFile": "missing.json"})", "cannot be read");
  fails("not json", "not a JSON object");
}

}  // namespace
