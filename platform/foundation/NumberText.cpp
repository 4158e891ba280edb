#include "platform/foundation/NumberText.h"

#include <charconv>

namespace foundation {

std::string fixedNotation(double value) {
  // to_chars never consults the locale, unlike printf, which Qt programs run
  // under the user's LC_NUMERIC. Its rounding is exact, as glibc's printf is.
  char buffer[400];  // the longest double in fixed notation fits easily
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

}  // namespace foundation
