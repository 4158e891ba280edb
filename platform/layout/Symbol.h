#pragma once

#include <cstdint>

namespace layout {

// A column of the tableau. The kind rides in the low bits so that a symbol is
// one word and symbols order by the id they were made with.
class Symbol {
 public:
  enum class Kind : std::uint8_t {
    External,  // a user variable: unrestricted in sign
    Slack,     // an inequality's slack: >= 0
    Error,     // an optional constraint's violation: >= 0, weighed in the objective
    Dummy,     // a required equality's marker: always 0, never enters the basis
  };

  Symbol() = default;
  Symbol(std::uint64_t id, Kind kind) : bits_(id << 2 | static_cast<std::uint64_t>(kind)) {}

  bool valid() const { return bits_ != 0; }
  std::uint64_t id() const { return bits_ >> 2; }
  Kind kind() const { return static_cast<Kind>(bits_ & 3); }
  bool isExternal() const { return kind() == Kind::External; }
  bool isDummy() const { return kind() == Kind::Dummy; }
  // Slack and error symbols are the ones a pivot may bring into the basis.
  bool isPivotable() const { return kind() == Kind::Slack || kind() == Kind::Error; }

  friend bool operator==(Symbol a, Symbol b) { return a.bits_ == b.bits_; }
  friend bool operator<(Symbol a, Symbol b) { return a.bits_ < b.bits_; }

 private:
  std::uint64_t bits_ = 0;
};

}  // namespace layout
