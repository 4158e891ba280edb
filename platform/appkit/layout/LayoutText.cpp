/*
 * Formats numbers for layout messages and throws the error that checkLayoutPriority raises.
 */
#include "platform/appkit/layout/LayoutText.h"

#include <charconv>
#include <stdexcept>

namespace appkit {

std::string layoutNumberText(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminator, so `end` bounds the text.
  return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

void throwPriorityOutOfRange(const std::string& subject, float priority) {
  throw std::logic_error(subject + " set to " + layoutNumberText(priority) + ", outside 1...1000");
}

}  // namespace appkit
