#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/NumberText.h"

namespace {

TEST(FixedNotation, WritesSixRoundedDecimals) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.5f, "0.500000"},
      {0.0f, "0.000000"},
      {1.0f, "1.000000"},
      {0.1f, "0.100000"},
      {0.1234567f, "0.123457"},
      {0.99999994f, "1.000000"},  // the largest single-precision value below 1.0
      {-0.25f, "-0.250000"},
      {-0.0, "-0.000000"},
      {0.0000004, "0.000000"},
      {0.0000005000001, "0.000001"},
      {12345.678f, "12345.677734"},
      {1e20f, "100000002004087734272.000000"},  // never an exponent
  };
  for (const auto& c : cases) EXPECT_EQ(foundation::fixedNotation(c.value), c.text) << c.text;
}

// A locale whose decimal separator is a comma, built into a temporary folder
// so the test needs no system-wide locale.
TEST(FixedNotationLocale, KeepsTheFullStopUnderACommaLocale) {
  const auto dir = std::filesystem::temp_directory_path() / "vesk-locale-test";
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "de_DE.UTF-8").string();
  const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
  if (!std::filesystem::exists(target)) {
    ASSERT_EQ(std::system(command.c_str()), 0)
        << "localedef could not build de_DE.UTF-8 (run scripts/setup for the locales package)";
  }
  setenv("LOCPATH", dir.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);

  char printed[32];
  std::snprintf(printed, sizeof printed, "%f", 0.5);
  EXPECT_STREQ(printed, "0,500000") << "the locale must really use a comma";
  EXPECT_EQ(foundation::fixedNotation(0.1234567f), "0.123457");

  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

}  // namespace
