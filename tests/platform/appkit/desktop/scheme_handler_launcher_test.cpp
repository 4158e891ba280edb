/*
 * Checks when an arriving URL takes the place of one still waiting: both must have a query, and
 * everything outside the query, fragment included, must be equal. One table holds the pairs.
 */
#include <gtest/gtest.h>

#include "platform/appkit/desktop/SchemeHandlerLauncher.h"

namespace appkit {
namespace {

struct Case {
  const char* waiting;
  const char* arriving;
  bool replaces;
};

TEST(SchemeHandlerLauncherTest, OnlyANewerQueryOfTheSameURLReplacesTheOneWaiting) {
  const Case cases[] = {
      {"vesk://seek?0.100000", "vesk://seek?0.200000", true},
      {"vesk://seek?0.100000", "vesk://seek?0.100000", true},
      {"vesk://seek?", "vesk://seek?0.5", true},
      {"vesk://seek?0.1#a", "vesk://seek?0.2#a", true},
      // Commands without a query are never merged, not even with themselves.
      {"vesk://next", "vesk://next", false},
      {"vesk://togglePlay", "vesk://togglePlay", false},
      {"vesk://seek?0.1", "vesk://next", false},
      {"vesk://next", "vesk://seek?0.1", false},
      {"vesk://seek", "vesk://seek?0.1", false},
      // Anything but the query differs.
      {"vesk://seek?0.1", "vesk://seeks?0.1", false},
      {"vesk://seek?0.1", "other://seek?0.1", false},
      {"vesk://seek?0.1#a", "vesk://seek?0.2#b", false},
      {"vesk://seek?0.1", "vesk://seek?0.2#b", false},
  };
  for (const Case& c : cases) {
    // EXPECT lets the loop go on after a mismatch, so the message names the pair.
    EXPECT_EQ(SchemeHandlerLauncher::supersedes(c.waiting, c.arriving), c.replaces)
        << c.waiting << " then " << c.arriving;
  }
}

}  // namespace
}  // namespace appkit
