#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/DesktopEntryText.h"

namespace {

// What an Exec key holds for each path: quotes only where a reserved
// character stands, with the two levels of escaping the rules ask for.
TEST(DesktopEntryText, ExecQuotesOnlyWhatTheRulesReserve) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/usr/bin/vesk-today", "/usr/bin/vesk-today"},
      {"/home/a/.local/bin/vesk-today", "/home/a/.local/bin/vesk-today"},
      {"/opt/my apps/vesk-today", "\"/opt/my apps/vesk-today\""},
      {"/opt/$x/vesk-today", "\"/opt/\\\\$x/vesk-today\""},
      {"/opt/a\"b/vesk-today", "\"/opt/a\\\\\"b/vesk-today\""},
      {"/opt/a\\b/vesk-today", "\"/opt/a\\\\\\\\b/vesk-today\""},
      {"/opt/`x`/vesk-today", "\"/opt/\\\\`x\\\\`/vesk-today\""},
      {"/opt/~me/vesk-today", "\"/opt/~me/vesk-today\""},
      {"/opt/100%/vesk-today", "/opt/100%%/vesk-today"},
  };
  for (const auto& [path, exec] : cases) EXPECT_EQ(host::execArgument(path), exec) << path;
  // Nothing an entry could run by: a control character, no path, a relative one.
  for (const char* refused : {"/opt/a\nb/vesk-today", "/opt/a\x1b[2Jb", "", "bin/vesk-today"}) {
    EXPECT_FALSE(host::execArgument(refused)) << refused;
  }
}

// TryExec is a plain string key: only the backslash is escaped, and what
// Exec refuses is refused here too.
TEST(DesktopEntryText, PathValueEscapesOnlyTheBackslash) {
  EXPECT_EQ(host::pathValue("/usr/bin/vesk-today"), "/usr/bin/vesk-today");
  EXPECT_EQ(host::pathValue("/opt/my $apps/100%/vesk-today"), "/opt/my $apps/100%/vesk-today");
  EXPECT_EQ(host::pathValue("/opt/a\\b/vesk-today"), "/opt/a\\\\b/vesk-today");
  for (const char* refused : {"/opt/a\nb/vesk-today", "", "bin/vesk-today"}) {
    EXPECT_FALSE(host::pathValue(refused)) << refused;
  }
}

}  // namespace
