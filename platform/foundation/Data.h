#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace foundation {

// An immutable byte string. Copies share one buffer, so handing a large file's
// bytes to another thread costs no copy.
class Data {
 public:
  Data() = default;
  explicit Data(std::string bytes)
      : bytes_(std::make_shared<const std::string>(std::move(bytes))) {}
  static Data data() { return Data(); }

  std::size_t length() const { return view().size(); }
  const char* bytes() const { return view().data(); }
  std::string_view view() const { return bytes_ ? std::string_view(*bytes_) : std::string_view(); }
  bool isEqualToData(const Data& other) const { return view() == other.view(); }
  friend bool operator==(const Data& a, const Data& b) { return a.isEqualToData(b); }

 private:
  std::shared_ptr<const std::string> bytes_;
};

}  // namespace foundation
