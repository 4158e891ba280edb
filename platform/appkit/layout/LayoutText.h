#pragma once

// How the layout code words its messages: constraint descriptions, conflict
// reports and programmer errors.
#include <string>

namespace appkit {

class View;

// A view's identifier, or its class and address when it has none.
std::string describeView(const View* view);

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
