#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/controls/Control.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/Timer.h"
#include "platform/notification_center/DesktopWidgetProviding.h"
#include "platform/notification_center/ViewController.h"
#include "platform/notification_center/WidgetProviding.h"
#include "widget/AlbumArtwork.h"
#include "widget/HoldBack.h"
#include "widget/PlaybackValues.h"
#include "widget/ShownPlayer.h"
#include "widget/StatePoll.h"
#include "widget/TodayViews.h"
#include "widget/TrackLines.h"
#include "widget/Transport.h"

namespace widget {

// The widget's one controller: it builds the views, polls the player's state
// twice a second, answers the host, shows what it read and sends the user's
// commands to the player. Everything runs on the main thread. It coordinates;
// each part owns its own state: the views (TodayViews), the poll (StatePoll),
// the track lines and their marquee (TrackLines), the transport (Transport),
// the artwork view's decodes (AlbumArtwork) and the players (ShownPlayer).
//
// It must be owned by a std::shared_ptr before its view loads: the timers
// that viewDidLoad schedules hold it (and so keep it alive for good), and the
// controls send to it.
class TodayViewController : public notification_center::ViewController,
                            public notification_center::WidgetProviding,
                            public notification_center::DesktopWidgetProviding {
 public:
  using UpdateResult = notification_center::UpdateResult;
  using CompletionHandler = std::function<void(UpdateResult)>;
  using Sender = appkit::Control::Sender;

  TodayViewController() = default;

  notification_center::EdgeInsets widgetMarginInsetsForProposedMarginInsets(
      notification_center::EdgeInsets defaultMarginInsets) override;
  void stopScrolling(const std::shared_ptr<appkit::TextField>& label);
  void scrollField(const std::shared_ptr<appkit::TextField>& label);
  // `timer` is null for the direct call while the views are built.
  void setupRasterizationScale(foundation::Timer* timer);
  void viewDidLoad() override;
  void startScrolling(foundation::Timer* timer);
  // The poll.
  void timer(foundation::Timer* timer);
  void updateImage();
  void widgetPerformUpdateWithCompletionHandler(CompletionHandler completionHandler) override;
  void setPlaying(bool playing);
  void updateWithData(const foundation::Data& data, bool animateIfNeeded,
                      const CompletionHandler& completionHandler);
  // An empty handler is none.
  void updateWithValues(const std::optional<PlaybackValues>& values, bool animateIfNeeded,
                        const CompletionHandler& completionHandler);
  void updateImage(const std::optional<foundation::Data>& data);
  // The same for the artwork file, opened but not read: the view reads it
  // whole and decodes it on a worker. Null shows no image.
  void updateImage(const std::shared_ptr<const foundation::ReadableFile>& file);
  void sliderSeek(const Sender& sender);
  void prev(const Sender& sender);
  void togglePlay(const Sender& sender);
  void next(const Sender& sender);
  void commandApp(const std::string& command);
  // What plays, as a screen reader says it: "Title by Artist", or the one of
  // the two there is; empty with neither. Each line is cut as its tooltip is.
  std::string nowPlaying() const;

  // Which player is shown, and choosing another: the players the state
  // lists, when it lists more than one, each sending choosePlayer; the
  // followed one checked.
  std::vector<appkit::MenuItem> widgetMenuItems() override;
  // "Playing in mpv": the artwork's tooltip says the same.
  std::string widgetAccessibilityDescription() override;
  void choosePlayer(const std::string& id);

  // The views and the constraints that change later, every field null until
  // the view has loaded. The host and the tests see and work the views here;
  // only the controller puts anything in the fields.
  const TodayViews& views() const { return views_; }
  // The hold-back window that the last toggle or seek opened.
  const HoldBack& holdBack() const { return poll_.holdBack(); }
  // The values last handed to scrolling.
  const TrackLines& trackLines() const { return trackLines_; }
  // Whether the player plays, as last set by setPlaying.
  bool isPlaying() const { return transport_.isPlaying(); }

 private:
  std::shared_ptr<TodayViewController> self();
  // Steps of viewDidLoad.
  void connectControls();
  void describeControls();

  // Declared before the parts that work on them.
  TodayViews views_;
  StatePoll poll_;
  TrackLines trackLines_{views_};
  Transport transport_{views_, poll_.holdBack()};
  AlbumArtwork artwork_{views_};
  ShownPlayer shownPlayer_;
};

// Registers TodayViewController with the controller class registry and the
// widget's view classes with the view class registry, so that the extension's
// manifest and interface files can name them. Calling it again does nothing.
void registerWidgetClasses();

}  // namespace widget
