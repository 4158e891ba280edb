#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/appkit/View.h"
#include "platform/appkit/controls/Button.h"
#include "platform/appkit/controls/Control.h"
#include "platform/appkit/controls/ImageView.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/layout/LayoutConstraint.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Timer.h"
#include "platform/notification_center/DesktopWidgetProviding.h"
#include "platform/notification_center/ViewController.h"
#include "platform/notification_center/WidgetProviding.h"
#include "widget/HoldBack.h"
#include "widget/KnobTime.h"
#include "widget/PlaybackValues.h"
#include "widget/PlayerList.h"
#include "widget/views/TodaySlider.h"

// The widget's one controller: it builds the views, polls the player's state
// twice a second, answers the host, shows what it read and sends the user's
// commands to the player. Everything runs on the main thread.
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

  // Which player is shown, and choosing another (ShownPlayer.cpp): the
  // players the state lists, when it lists more than one, each sending
  // choosePlayer; the followed one checked.
  std::vector<appkit::MenuItem> widgetMenuItems() override;
  // "Playing in mpv": the artwork's tooltip says the same.
  std::string widgetAccessibilityDescription() override;
  void choosePlayer(const std::string& id);

  // The fields, in their order. Public so that the host and the tests can see
  // what the widget shows; only the controller writes them.

  HoldBack holdBack;
  std::shared_ptr<appkit::TextField> artistLabel;
  std::shared_ptr<appkit::TextField> albumLabel;
  std::shared_ptr<appkit::TextField> titleLabel;
  std::shared_ptr<appkit::TextField> elapsedLabel;
  std::shared_ptr<appkit::TextField> remainingLabel;
  std::shared_ptr<TodaySlider> seekSlider;
  std::shared_ptr<appkit::ImageView> albumArt;
  std::shared_ptr<appkit::Button> prevButton;
  std::shared_ptr<appkit::Button> playButton;
  std::shared_ptr<appkit::Button> pauseButton;
  std::shared_ptr<appkit::Button> nextButton;
  // The values last handed to scrolling.
  std::optional<std::string> currentTitle;
  std::optional<std::string> currentAlbum;
  std::optional<std::string> currentArtist;
  std::shared_ptr<appkit::LayoutConstraint> titlePositionConstraint;
  std::shared_ptr<appkit::LayoutConstraint> artistPositionConstraint;
  std::shared_ptr<appkit::LayoutConstraint> albumPositionConstraint;
  std::shared_ptr<appkit::LayoutConstraint> buttonsCenteredConstraint;
  std::shared_ptr<appkit::LayoutConstraint> buttonsOnTopConstraint;
  std::shared_ptr<appkit::View> clippedLabelHolder;
  bool _playing = false;
  // The players the state read last names and lists.
  PlayerList playerList;

 private:
  // The artwork view's decodes: one at a time, paced, the same bytes once.
  std::shared_ptr<appkit::ImageDecodeLane> artworkDecodes =
      std::make_shared<appkit::ImageDecodeLane>();
  // What a poll applied: the state file's bytes (none when unread), the
  // fields it held back (none while no hold-back window was open) and the end
  // of the last window opened. A toggle or a seek changes the screen itself,
  // so the first tick after it applies the file again, whatever its bytes:
  // otherwise a window that no tick fell inside would leave its change shown.
  struct PolledState {
    std::optional<foundation::Data> bytes;
    std::optional<std::vector<std::string>> heldBack;
    std::optional<double> lastWindowEnd;
    friend bool operator==(const PolledState&, const PolledState&) = default;
  };
  // None before the first poll and after anything else applied values.
  std::optional<PolledState> lastPolled_;

  std::shared_ptr<TodayViewController> self();
  // Steps of viewDidLoad.
  void makeTrackLabels();
  void makeContentViews();
  void installConstraints(const appkit::LayoutViews& views, const appkit::LayoutMetrics& metrics);
  // The keyboard's order and keys, and what screen readers and tooltips say.
  void describeControls();
  // The artwork's tooltip names the player shown; a double click raises it.
  void describeShownPlayer();
  // Where the seek slider's knob stands, for screen readers.
  KnobTime knobTime() const;
  // A track line's value, once, also while its label shows it twice.
  std::string lineValue(const appkit::TextField& label) const;
};

// The artwork file's modification time at the poll's last load of the
// artwork, shared by every controller of the process. Tests share one process
// and start each case from none.
void resetLastImageModificationDateForTesting();

// Registers TodayViewController with the controller class registry and the
// widget's view classes with the view class registry, so that the extension's
// manifest and interface files can name them. Calling it again does nothing.
void registerWidgetClasses();
