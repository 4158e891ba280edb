#include "platform/foundation/JPEGScanCounter.h"

#include <algorithm>
#include <cstring>

namespace foundation {

void JPEGScanCounter::add(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && state_ != State::Ended) {
    if (passedLimit()) {
      state_ = State::Ended;
      break;
    }
    const auto byte = static_cast<unsigned char>(bytes[at]);
    switch (state_) {
      case State::StartOfImage:
      case State::Payload: {
        const std::size_t taken = std::min(left_, bytes.size() - at);
        at += taken;
        left_ -= taken;
        if (left_ == 0)
          state_ = state_ == State::Payload && marker_ == 0xda ? State::Entropy : State::Marker;
        continue;
      }
      case State::Marker:
        // Anything but a marker where one belongs ends the count.
        state_ = byte == 0xff ? State::MarkerCode : State::Ended;
        break;
      case State::MarkerCode:
        if (byte == 0xff) break;  // fill before the code
        if (byte == 0xd9) {
          state_ = State::Ended;
        } else if ((byte >= 0xd0 && byte <= 0xd7) || byte == 0x01) {
          state_ = State::Marker;  // markers without a length
        } else {
          marker_ = byte;
          length_ = 0;
          left_ = 2;
          state_ = State::Length;
        }
        break;
      case State::Length:
        length_ = length_ << 8 | byte;
        if (--left_ > 0) break;
        if (marker_ == 0xda) {
          ++scans_;
        } else if (length_ < 2) {
          // The length counts its own two bytes: less leaves no next marker.
          state_ = State::Ended;
          break;
        }
        left_ = length_ >= 2 ? length_ - 2 : 0;
        state_ = State::Payload;
        if (left_ == 0) state_ = marker_ == 0xda ? State::Entropy : State::Marker;
        break;
      case State::Entropy: {
        // The coded data runs to a 0xff that is no stuffed zero, restart
        // marker or fill byte.
        const void* found = std::memchr(bytes.data() + at, 0xff, bytes.size() - at);
        if (!found) return;
        at = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) + 1;
        state_ = State::EntropyFF;
        continue;
      }
      case State::EntropyFF:
        if (byte == 0xff) break;  // this one may start the marker
        if (byte == 0x00 || (byte >= 0xd0 && byte <= 0xd7)) {
          state_ = State::Entropy;
          break;
        }
        // A marker: this byte is its code.
        state_ = State::MarkerCode;
        continue;
      case State::Ended:
        break;
    }
    ++at;
  }
}

}  // namespace foundation
