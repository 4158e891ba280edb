#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/DisplayPlatform.h"

namespace {

struct Case {
  std::map<std::string, std::string> environment;
  std::optional<std::string> platform;
};

TEST(DisplayPlatform, AWaylandSessionWithAnXServerGoesThroughX11UnlessTheUserChose) {
  const std::vector<Case> cases = {
      // XWayland beside the compositor: X11, where the window's hints work.
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "xcb"},
      {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, "xcb"},
      // The user's own choice, whatever the session.
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
       std::nullopt},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "xcb"}},
       std::nullopt},
      // No X server: Wayland is all there is. An X11 session: Qt's own choice is X11.
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, std::nullopt},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ""}}, std::nullopt},
      {{{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, std::nullopt},
      // An empty variable is an unset one.
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}}, "xcb"},
      {{}, std::nullopt},
  };
  for (const Case& each : cases) {
    const auto chosen = host::preferredPlatform([&](const char* name) -> const char* {
      const auto found = each.environment.find(name);
      return found == each.environment.end() ? nullptr : found->second.c_str();
    });
    std::string described;
    for (const auto& [name, value] : each.environment) described += name + "=" + value + " ";
    EXPECT_EQ(chosen, each.platform) << described;
  }
}

}  // namespace
