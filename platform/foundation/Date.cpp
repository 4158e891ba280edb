#include "platform/foundation/Date.h"

#include <cmath>

#include "platform/foundation/Clock.h"

namespace foundation {

namespace {
std::int64_t secondsToNanoseconds(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}
}  // namespace

Date Date::fromTimeIntervalSince1970(double seconds) { return Date(secondsToNanoseconds(seconds)); }

Date Date::date() { return Clock::current().now(); }

Date Date::dateWithTimeIntervalSinceNow(double seconds) {
  return date().dateByAddingTimeInterval(seconds);
}

double Date::timeIntervalSinceDate(const Date& other) const {
  return static_cast<double>(ns_ - other.ns_) * 1e-9;
}

ComparisonResult Date::compare(const Date& other) const {
  if (ns_ > other.ns_) return ComparisonResult::Descending;
  if (ns_ < other.ns_) return ComparisonResult::Ascending;
  return ComparisonResult::Same;
}

Date Date::dateByAddingTimeInterval(double seconds) const {
  return Date(ns_ + secondsToNanoseconds(seconds));
}

}  // namespace foundation
