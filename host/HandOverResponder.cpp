/*
 * Applies a second command line to the running widget, then watches the window until there is
 * something final to report. respond() fills a reply with apply(), asks for the front and lets
 * answerIfSettled() look once; if that is too early, a timer in a Waiting entry repeats the look
 * from Qt's event loop until the window settles or the time is up.
 */
#include "host/HandOverResponder.h"

#include <QString>

#include "platform/appkit/desktop/Window.h"

namespace host {

namespace {

// How often the window's lot is looked at while the window manager acts.
constexpr int kLookMilliseconds = 50;

std::string points(double width) {
  return QString::number(width).toStdString();
}

}  // namespace

void HandOverResponder::respond(const std::vector<std::string>& arguments,
                                SingleInstance::Answer answer) {
  // Those answered before are stopped; they go now, outside their timers.
  std::erase_if(waiting_, [](const auto& each) { return !each->answer; });
  // On the heap, so that the timer's pointer to it stays good when waiting_ grows and moves its
  // elements.
  auto waiting = std::make_unique<Waiting>();
  waiting->answer = std::move(answer);
  const auto parsed = parseHostOptions(arguments);
  if (parsed.options) {
    apply(*parsed.options, waiting->reply);
  } else {
    // The later one checked its own command line: this is another version's.
    waiting->reply.ignored.push_back("the running widget took none of the options: " +
                                     parsed.error);
  }
  // The window is asked forward even when the options could not be parsed.
  host_.window()->orderFront();
  waiting->since.start();
  // When the first look settles it, the entry ends here and never joins waiting_.
  if (answerIfSettled(*waiting, false)) return;
  Waiting* held = waiting.get();
  QObject::connect(&held->looking, &QTimer::timeout, [this, held] {
    answerIfSettled(*held, held->since.elapsed() >= kSettleMilliseconds);
  });
  held->looking.start(kLookMilliseconds);
  waiting_.push_back(std::move(waiting));
}

void HandOverResponder::apply(const HostOptions& options, HandOverReply& reply) {
  appkit::Window& window = *host_.window();
  // `given` is a sorted set, so options are applied and reported by name, not as typed: --above,
  // then --appearance, then --width.
  for (const std::string& name : options.given) {
    if (name == "--above") {
      if (!appkit::Window::canPlaceWindows()) {
        reply.ignored.push_back(
            "--above was ignored: Wayland lets no program keep its window above others");
      } else if (window.level() == appkit::WindowLevel::Above) {
        reply.applied.push_back("it keeps above other windows, as it did");
      } else {
        window.setLevel(appkit::WindowLevel::Above);
        reply.applied.push_back("it keeps above other windows from now on");
      }
    } else if (name == "--width") {
      // Compared before setWidth(), which would otherwise make every width look unchanged.
      const bool same = window.frame().width() == options.width;
      host_.setWidth(options.width);
      reply.applied.push_back("it is " + points(options.width) + " points wide" +
                              (same ? ", as it was" : " from now on"));
    } else if (name == "--appearance" && options.appearance) {
      const LookChoice choice = *options.appearance;
      const bool same = look_.choice() == choice;
      const std::string look(lookChoiceName(choice));
      // On failure the clause still goes among the applied ones, as the look is worn and only the
      // keeping failed.
      if (!look_.chooseAndKeep(choice, keptLook_)) {
        reply.applied.push_back("it wears the " + look + " look, but cannot keep it in " +
                                keptLook_.path());
      } else {
        reply.applied.push_back("it wears the " + look + " look" +
                                (same ? ", as it did" : " from now on"));
      }
    } else {
      reply.ignored.push_back(name + " was ignored: it takes effect only when the widget starts");
    }
  }
}

bool HandOverResponder::answerIfSettled(Waiting& waiting, bool timeIsUp) {
  const appkit::Window& window = *host_.window();
  HandOverReply& reply = waiting.reply;
  // Each look overwrites these fields, so the answer tells the state at the last look, not at the
  // request.
  reply.focused = window.isKeyWindow();
  reply.keptBelow = window.level() == appkit::WindowLevel::Below;
  reply.canRaise = appkit::Window::canPlaceWindows();
  const auto covered = window.isCovered();
  reply.front = !covered   ? HandOverReply::Front::Unknown
                : *covered ? HandOverReply::Front::No
                           : HandOverReply::Front::Yes;
  // Focused is as far as it goes where no raise can uncover the window.
  const bool settled =
      reply.focused && (reply.front != HandOverReply::Front::No || reply.keptBelow);
  if (!settled && !timeIsUp) return false;
  waiting.looking.stop();
  if (waiting.answer) waiting.answer(reply.encoded());
  // The empty answer marks the entry as done. It is not erased here, because this may be running
  // inside the timeout of the very timer the entry owns; the next respond() removes it.
  waiting.answer = nullptr;
  return true;
}

}  // namespace host
