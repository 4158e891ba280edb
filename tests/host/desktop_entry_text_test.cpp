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
      {"/opt/caf\xc3\xa9/vesk-today", "/opt/caf\xc3\xa9/vesk-today"},
  };
  for (const auto& [path, exec] : cases) {
    EXPECT_EQ(host::execArgument(path), exec) << path;
    EXPECT_EQ(host::unnamableProgramPath(path), std::nullopt) << path;
  }
}

// Nothing an entry could run by, each with its reason: the session would
// refuse the whole entry (GLib, for a %) or could not read it (no UTF-8).
TEST(DesktopEntryText, PathsAnEntryCannotCarryAreRefusedWithTheirReason) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/opt/100%/vesk-today", "holds a %"},
      {"/opt/%u/vesk-today", "holds a %"},
      {"/opt/caf\xe9/vesk-today", "no UTF-8"},
      {"/opt/\xc3/vesk-today", "no UTF-8"},
      {"/opt/a\nb/vesk-today", "control character"},
      {"/opt/a\x1b[2Jb", "control character"},
      {"", "not absolute"},
      {"bin/vesk-today", "not absolute"},
  };
  for (const auto& [path, reason] : cases) {
    EXPECT_FALSE(host::execArgument(path)) << path;
    const auto why = host::unnamableProgramPath(path);
    ASSERT_TRUE(why) << path;
    EXPECT_NE(why->find(reason), std::string::npos) << *why;
    EXPECT_EQ(why->find('\x1b'), std::string::npos) << "the path is shown escaped";
  }
}

// TryExec is a plain string key: only the backslash is escaped, and what
// Exec refuses is refused here too.
TEST(DesktopEntryText, PathValueEscapesOnlyTheBackslash) {
  EXPECT_EQ(host::pathValue("/usr/bin/vesk-today"), "/usr/bin/vesk-today");
  EXPECT_EQ(host::pathValue("/opt/my $apps/v1/vesk-today"), "/opt/my $apps/v1/vesk-today");
  EXPECT_EQ(host::pathValue("/opt/a\\b/vesk-today"), "/opt/a\\\\b/vesk-today");
  // What Exec cannot name: the entry is refused whole.
  for (const char* refused :
       {"/opt/a\nb/vesk-today", "", "bin/vesk-today", "/opt/100%/vesk-today"}) {
    EXPECT_FALSE(host::pathValue(refused)) << refused;
  }
}

}  // namespace
