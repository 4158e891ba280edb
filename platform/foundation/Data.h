#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation {

// An immutable byte string.
class Data {
 public:
  Data() = default;
  explicit Data(std::string bytes) : bytes_(std::move(bytes)) {}
  static Data data() { return Data(); }

  std::size_t length() const { return bytes_.size(); }
  const char* bytes() const { return bytes_.data(); }
  std::string_view view() const { return bytes_; }
  bool isEqualToData(const Data& other) const { return bytes_ == other.bytes_; }
  friend bool operator==(const Data&, const Data&) = default;

 private:
  std::string bytes_;
};

}  // namespace foundation
