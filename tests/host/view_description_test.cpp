/*
 * Checks the JSON that describes a tree of views: which views it names, what it says of each kind
 * and where it places them. The tests build small trees in memory, describe them and read the
 * result back as JSON objects. A description is a snapshot, so after a change to a view the tree
 * has to be described again. The later tests follow states that change over time, namely a picture
 * that is being decoded and animations that start and stop.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "host/ViewDescription.h"
#include "platform/appkit/controls/ImageView.h"
#include "platform/appkit/controls/Slider.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/images/Image.h"
#include "platform/foundation/EventLoopRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/quartz/BasicAnimation.h"
#include "platform/quartz/Layer.h"
#include "tests/platform/appkit/images/hostile_images.h"

namespace {

using appkit::Rect;

// Makes a view of the wanted type, names it and hangs it under parent. The frame is in the
// parent's coordinates. The typed pointer is returned so that a test can go on to set what only
// that type has.
template <class T>
std::shared_ptr<T> add(appkit::View& parent, const char* name, Rect frame) {
  auto view = std::make_shared<T>();
  view->setIdentifier(name);
  view->setFrame(frame);
  parent.addSubview(view);
  return view;
}

TEST(ViewDescription, NamesEachViewWithWhatAppliesToItInTheRootsCoordinates) {
  auto window = std::make_shared<appkit::View>();
  window->setFrame(Rect(0, 0, 300, 120));
  auto root = std::make_shared<appkit::View>();
  root->setFrame(Rect(10, 5, 280, 100));  // inset in its window: does not count
  window->addSubview(root);
  auto holder = add<appkit::View>(*root, "holder", Rect(100, 20, 150, 50));
  // Starts 30 points to the left of its holder, so its place from the root is 100 - 30 = 70 and 20
  // + 4 = 24. Its width stays 200 although the holder is only 150 wide, as frames are not clipped.
  auto title = add<appkit::TextField>(*holder, "title", Rect(-30, 4, 200, 16));
  title->setStringValue("Ünïcode \"quoted\"");
  auto slider = add<appkit::Slider>(*root, "slider", Rect(30, 80, 200, 12));
  slider->setDoubleValue(0.25);
  auto art = add<appkit::ImageView>(*root, "art", Rect(0, 0, 86, 86));
  // A view without a name is left out, but its children are not, and its offset still counts:
  // "deep" ends up at 1 + 2 = 3 and 1 + 3 = 4.
  auto unnamed = std::make_shared<appkit::View>();
  unnamed->setFrame(Rect(1, 1, 1, 1));
  root->addSubview(unnamed);
  auto hiddenLabel = add<appkit::TextField>(*unnamed, "deep", Rect(2, 3, 4, 5));
  hiddenLabel->setHidden(true);

  const QJsonObject tree = QJsonDocument::fromJson(host::viewTreeJSON(*root, 2.0)).object();
  // The sizes are in points and stay as they are at scale 2, which is only reported beside them.
  EXPECT_EQ(tree["width"].toDouble(), 280);
  EXPECT_EQ(tree["height"].toDouble(), 100);
  EXPECT_EQ(tree["scale"].toDouble(), 2);
  const QJsonObject views = tree["views"].toObject();
  // QJsonObject keeps its keys sorted, so this order is alphabetical and not that of the tree. The
  // top view was given no name and is listed as "root".
  EXPECT_EQ(views.keys(), (QStringList{"art", "deep", "holder", "root", "slider", "title"}));

  auto frame = [&](const char* name) { return views[name].toObject()["frame"].toArray(); };
  // The root's own offset of 10 and 5 in its window is dropped, so it starts at 0, 0.
  EXPECT_EQ(frame("root"), (QJsonArray{0, 0, 280, 100}));
  EXPECT_EQ(frame("title"), (QJsonArray{70, 24, 200, 16}));
  EXPECT_EQ(frame("deep"), (QJsonArray{3, 4, 4, 5}));

  const QJsonObject titleView = views["title"].toObject();
  EXPECT_EQ(titleView["class"].toString(), "TextField");
  EXPECT_EQ(titleView["string"].toString(), QString::fromUtf8("Ünïcode \"quoted\""));
  EXPECT_FALSE(titleView["hidden"].toBool());
  // A key that does not apply is absent, not null or zero: a text has no "value", and a slider no
  // "string".
  EXPECT_FALSE(titleView.contains("value"));
  EXPECT_TRUE(views["deep"].toObject()["hidden"].toBool());

  const QJsonObject sliderView = views["slider"].toObject();
  EXPECT_EQ(sliderView["class"].toString(), "Slider");
  EXPECT_EQ(sliderView["value"].toDouble(), 0.25);
  EXPECT_FALSE(sliderView.contains("string"));

  EXPECT_FALSE(views["art"].toObject()["image"].toBool());
  EXPECT_EQ(views["art"].toObject()["imageState"].toString(), "none");
  art->setImage(appkit::Image::imageNamed("ncplay"));
  ASSERT_NE(art->image(), nullptr);
  // Described anew, because views still holds the tree as it was before the picture was set.
  const QJsonObject shown = host::describeViewTree(*root, 1)["views"].toObject()["art"].toObject();
  EXPECT_TRUE(shown["image"].toBool());
  EXPECT_EQ(shown["imageState"].toString(), "shown");

  const QJsonObject plain = views["holder"].toObject();
  EXPECT_EQ(plain["class"].toString(), "View");
  // These three keys are all that a plain view without a layer gets.
  EXPECT_EQ(plain.keys(), (QStringList{"class", "frame", "hidden"}));
}

}  // namespace

namespace {

// "image" is what a person sees: a picture the decoder refused shows nothing.
TEST(ViewDescription, AnImageThatFailedToDecodeIsNoImage) {
  // Set before the picture is made and cleared at the end, as the main run loop is shared by the
  // whole process and would otherwise last into later tests.
  foundation::RunLoop::setMain(std::make_shared<foundation::EventLoopRunLoop>());
  auto root = std::make_shared<appkit::View>();
  root->setFrame(Rect(0, 0, 100, 100));
  auto art = add<appkit::ImageView>(*root, "art", Rect(0, 0, 86, 86));
  const auto describeArt = [&] {
    return host::describeViewTree(*root, 1)["views"].toObject()["art"].toObject();
  };
  // About 10 KB, and a thousand scans: refused from its markers.
  const QByteArray scans = hostile::jpegWithEmptyScans(1000);
  ASSERT_LT(scans.size(), 20000);
  const auto image = appkit::Image::initWithData(foundation::Data(scans.toStdString()));
  // Making the image succeeds even for data that will be refused. The failure shows only later, in
  // loadStatus.
  ASSERT_NE(image, nullptr);
  art->setImage(image);
  QElapsedTimer waited;
  waited.start();
  // The check inside holds only if the status changes while events are processed, not between the
  // loop's condition and the description. The five seconds keep a decoder that never ends from
  // hanging the test.
  while (image->loadStatus() == appkit::Image::LoadStatus::Loading && waited.elapsed() < 5000) {
    EXPECT_EQ(describeArt()["imageState"].toString(), "decoding");
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  EXPECT_FALSE(describeArt()["image"].toBool());
  // Had the time run out instead, the state would still be "decoding" and this would fail.
  EXPECT_EQ(describeArt()["imageState"].toString(), "failed");
  foundation::RunLoop::setMain(nullptr);
}

TEST(ViewDescription, ALayerBackedViewListsItsRunningAnimations) {
  auto root = std::make_shared<appkit::View>();
  root->setFrame(appkit::Rect(0, 0, 100, 50));
  auto moving = add<appkit::TextField>(*root, "moving", appkit::Rect(0, 0, 80, 16));
  auto still = add<appkit::TextField>(*root, "still", appkit::Rect(0, 20, 80, 16));
  // Both views get a layer but only one an animation, so an empty list is seen to come from a
  // layer at rest.
  moving->setWantsLayer(true);
  still->setWantsLayer(true);
  auto slide = quartz::BasicAnimation::animationWithKeyPath("transform");
  // A minute is far longer than the test takes, so the animation is still running when the tree is
  // described.
  slide->setDuration(60.0);
  moving->layer()->addAnimation(slide, "transform");

  const QJsonObject views = host::describeViewTree(*root, 1)["views"].toObject();
  EXPECT_EQ(views["moving"].toObject()["animations"].toArray(), (QJsonArray{"transform"}));
  EXPECT_EQ(views["still"].toObject()["animations"].toArray(), QJsonArray{});
  EXPECT_FALSE(views["root"].toObject().contains("animations")) << "no layer, no animations";

  // Removal goes by the key given to addAnimation, and the next description must no longer list
  // it.
  moving->layer()->removeAnimationForKey("transform");
  EXPECT_EQ(host::describeViewTree(*root, 1)["views"]
                .toObject()["moving"]
                .toObject()["animations"]
                .toArray(),
            QJsonArray{});
}

}  // namespace
