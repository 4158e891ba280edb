#pragma once

#include <cstdint>

namespace foundation {

enum class ComparisonResult { Ascending = -1, Same = 0, Descending = 1 };

// A point in wall-clock time, kept in whole nanoseconds since 1970 so that file
// modification times keep the file system's full precision.
class Date {
 public:
  constexpr Date() = default;
  static constexpr Date fromNanosecondsSince1970(std::int64_t ns) { return Date(ns); }
  static Date fromTimeIntervalSince1970(double seconds);
  // Times beyond the range of 64-bit nanoseconds (past the year 2262) are held
  // at the range's ends, so that such a time still compares as later.
  static Date fromSecondsAndNanoseconds(std::int64_t seconds, std::int64_t nanoseconds);

  // The current time of the process clock.
  static Date date();
  static Date dateWithTimeIntervalSinceNow(double seconds);

  std::int64_t nanosecondsSince1970() const { return ns_; }
  double timeIntervalSince1970() const { return static_cast<double>(ns_) * 1e-9; }
  // Seconds from `other` to this date; positive when this date is later.
  double timeIntervalSinceDate(const Date& other) const;
  // Descending when this date is later than `other`, Ascending when earlier.
  ComparisonResult compare(const Date& other) const;
  Date dateByAddingTimeInterval(double seconds) const;

  friend bool operator==(const Date&, const Date&) = default;

 private:
  constexpr explicit Date(std::int64_t ns) : ns_(ns) {}
  std::int64_t ns_ = 0;
};

}  // namespace foundation
