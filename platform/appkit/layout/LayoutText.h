#pragma once

// How the layout code words its numbers and priorities in messages:
// constraint descriptions, conflict reports and programmer errors (views are
// named by describeView, ViewNaming.h).
#include <string>

namespace appkit {

// The shortest form that reads back as the same value, with a full stop as
// the decimal separator whatever the locale.
std::string layoutNumberText(double value);

[[noreturn]] void throwPriorityOutOfRange(const std::string& subject, float priority);

// Throws std::logic_error ("<subject> set to <priority>, outside 1...1000")
// unless 1 <= priority <= 1000. `subject()` gives the text and is called only
// then, so the check costs nothing on the way through.
template <typename Subject>
void checkLayoutPriority(float priority, Subject&& subject) {
  if (!(priority >= 1.0f && priority <= 1000.0f)) throwPriorityOutOfRange(subject(), priority);
}

}  // namespace appkit
