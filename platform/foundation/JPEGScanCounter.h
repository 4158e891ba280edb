#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace foundation {

// Counts the scans (start-of-scan markers) of a JPEG stream from its markers
// alone, as the stream goes past in pieces of any size: a decoder reading a
// file need never hold it whole to know how many passes it would make.
// Counting stops once it passes `limit`.
class JPEGScanCounter {
 public:
  explicit JPEGScanCounter(std::size_t limit) : limit_(limit) {}

  // The next bytes of the stream, from its first (the start-of-image marker).
  void add(std::string_view bytes);
  std::size_t scans() const { return scans_; }
  bool passedLimit() const { return scans_ > limit_; }

 private:
  enum class State {
    StartOfImage,  // the two bytes of the start-of-image marker
    Marker,        // a marker's 0xff
    MarkerCode,    // the byte after it
    Length,        // a segment's two length bytes
    Payload,       // a segment's bytes after its length
    Entropy,       // a scan's coded data, up to the next marker
    EntropyFF,     // a 0xff inside it, which may start one
    Ended,
  };

  std::size_t limit_;
  std::size_t scans_ = 0;
  State state_ = State::StartOfImage;
  std::size_t left_ = 2;  // bytes still to take in the state
  std::uint32_t marker_ = 0;
  std::uint32_t length_ = 0;
};

}  // namespace foundation
