// Times a program's first drawn frame on the X server of $DISPLAY: from the
// fork that starts it to the first damage (XDamage) of a window it made on
// the root. Prints the milliseconds, then ends the program (SIGTERM).
//
//   first_damage [--timeout SECONDS] -- PROGRAM [ARGUMENTS...]
//
// Exit status 0 with the figure; 1 when no damage came in time or the
// program ended first; 2 for a bad command line or no X server.

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

double monotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Free {
  void operator()(void* p) const { std::free(p); }
};

}  // namespace

int main(int argc, char** argv) {
  double timeoutSeconds = 20;
  int first = 1;
  for (; first < argc; ++first) {
    if (std::strcmp(argv[first], "--") == 0) {
      ++first;
      break;
    }
    if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
      timeoutSeconds = std::atof(argv[++first]);
    } else {
      std::fprintf(stderr, "first_damage: unknown option %s\n", argv[first]);
      return 2;
    }
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: first_damage [--timeout SECONDS] -- PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "first_damage: no X server at $DISPLAY\n");
    return 2;
  }
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
  if (!damage || !damage->present) {
    std::fprintf(stderr, "first_damage: the X server has no DAMAGE extension\n");
    return 2;
  }
  std::unique_ptr<xcb_damage_query_version_reply_t, Free> version(xcb_damage_query_version_reply(
      connection, xcb_damage_query_version(connection, 1, 1), nullptr));
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  // The selection must be in place before the program makes its window.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

  const double started = monotonicMilliseconds();
  const pid_t child = fork();
  if (child == 0) {
    execvp(argv[first], argv + first);
    _exit(127);
  }
  const double deadline = started + timeoutSeconds * 1e3;
  const int fd = xcb_get_file_descriptor(connection);
  int status = 1;
  double drawn = 0;
  while (monotonicMilliseconds() < deadline) {
    std::unique_ptr<xcb_generic_event_t, Free> event(xcb_poll_for_event(connection));
    if (!event) {
      if (xcb_connection_has_error(connection)) break;
      if (waitpid(child, nullptr, WNOHANG) == child) {
        std::fprintf(stderr, "first_damage: %s ended before it drew\n", argv[first]);
        return 1;
      }
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(fd, &readable);
      timeval wait{0, 20000};
      select(fd + 1, &readable, nullptr, nullptr, &wait);
      continue;
    }
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
      xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                        XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(connection);
    } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
      drawn = monotonicMilliseconds();
      status = 0;
      break;
    }
  }
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  xcb_disconnect(connection);
  if (status != 0) {
    std::fprintf(stderr, "first_damage: no damage within %.0f s\n", timeoutSeconds);
    return 1;
  }
  std::printf("%.2f\n", drawn - started);
  return 0;
}
