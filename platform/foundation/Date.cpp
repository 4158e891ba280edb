/*
 * Does date arithmetic on a signed 64-bit count of nanoseconds. Seconds given as a double are
 * first rounded to whole nanoseconds, then added with saturation, so out-of-range results stay at
 * the ends of the range instead of wrapping. The current time comes from the installed Clock, so
 * dates relative to now follow a replaced clock.
 */
#include "platform/foundation/Date.h"

#include <cmath>
#include <limits>

#include "platform/foundation/Clock.h"

namespace foundation {

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t secondsToNanoseconds(double seconds) {
  const double ns = std::round(seconds * 1e9);
  // NaN fails both range comparisons below, and casting it to an integer is undefined. As zero, it
  // leaves a date unchanged when added.
  if (std::isnan(ns)) return 0;
  // 2^63 is exactly representable; anything at or past it saturates.
  if (ns >= 9223372036854775808.0) return kMax;
  if (ns <= -9223372036854775808.0) return kMin;
  return static_cast<std::int64_t>(ns);
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  // A sum can overflow only when both operands have the same sign, so the sign of b tells which
  // end was passed.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMax : kMin;
  return sum;
}
}  // namespace

Date Date::fromSecondsAndNanoseconds(std::int64_t seconds, std::int64_t nanoseconds) {
  std::int64_t ns = 0;
  if (__builtin_mul_overflow(seconds, std::int64_t{1'000'000'000}, &ns)) {
    return Date(seconds > 0 ? kMax : kMin);
  }
  return Date(saturatingAdd(ns, nanoseconds));
}

Date Date::fromTimeIntervalSince1970(double seconds) {
  return Date(secondsToNanoseconds(seconds));
}

Date Date::date() {
  return Clock::current().now();
}

Date Date::dateWithTimeIntervalSinceNow(double seconds) {
  return date().dateByAddingTimeInterval(seconds);
}

double Date::timeIntervalSinceDate(const Date& other) const {
  std::int64_t difference = 0;
  // Two dates far apart can differ by more than 64 bits hold; subtracting as doubles then loses
  // precision but keeps sign and magnitude.
  if (__builtin_sub_overflow(ns_, other.ns_, &difference)) {
    return (static_cast<double>(ns_) - static_cast<double>(other.ns_)) * 1e-9;
  }
  return static_cast<double>(difference) * 1e-9;
}

ComparisonResult Date::compare(const Date& other) const {
  if (ns_ > other.ns_) return ComparisonResult::Descending;
  if (ns_ < other.ns_) return ComparisonResult::Ascending;
  return ComparisonResult::Same;
}

Date Date::dateByAddingTimeInterval(double seconds) const {
  return Date(saturatingAdd(ns_, secondsToNanoseconds(seconds)));
}

}  // namespace foundation
