/*
 * Checks that fixedNotation writes six rounded decimals with a full stop, first over a table of
 * values and then under a locale that uses a comma.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/foundation/NumberText.h"
#include "tests/support/CommaLocale.h"

namespace {

// Float literals widen to double before formatting, so their stored value shows: 12345.678f is
// held as 12345.677734375 and prints as 12345.677734.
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

TEST(FixedNotationLocale, KeepsTheFullStopUnderACommaLocale) {
  // Declared before the switch so that the locale is put back even when an assertion leaves the
  // test early.
  const test_support::RestoreLocale restore;
  ASSERT_TRUE(test_support::switchToDecimalCommaLocale()) << test_support::kNoCommaLocale;
  char printed[32];
  std::snprintf(printed, sizeof printed, "%f", 0.5);
  ASSERT_STREQ(printed, "0,500000") << "the locale must really use a comma";
  EXPECT_EQ(foundation::fixedNotation(0.1234567f), "0.123457");
}

}  // namespace
