#pragma once

#include <clocale>
#include <cstdlib>
#include <string>

namespace test_support {

// Makes a locale whose decimal separator is a comma (de_DE.UTF-8) the process
// locale. Where the system has none installed, the one that the comma_locale
// fixture compiled into the build tree before the tests started is used
// (VESK_TEST_LOCALE_DIR). False when neither is there: the fixture failed, or
// the test runs outside ctest before it ever ran.
inline bool switchToDecimalCommaLocale() {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return true;
#ifdef VESK_TEST_LOCALE_DIR
  setenv("LOCPATH", VESK_TEST_LOCALE_DIR, 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
#else
  return false;
#endif
}

// The message for a failed switchToDecimalCommaLocale.
inline const char* const kNoCommaLocale =
    "no locale with a decimal comma: run scripts/setup (the locales package), then ctest, "
    "whose comma_locale fixture compiles one into the build tree";

// Puts the locale that was in force back when it goes out of scope.
class RestoreLocale {
 public:
  RestoreLocale() : name_(std::setlocale(LC_ALL, nullptr)) {}
  ~RestoreLocale() { std::setlocale(LC_ALL, name_.c_str()); }
  RestoreLocale(const RestoreLocale&) = delete;
  RestoreLocale& operator=(const RestoreLocale&) = delete;

 private:
  std::string name_;
};

}  // namespace test_support
