#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What a later vesk-today sends the running one over the single-instance
// socket: the command line it was given, so that the running one applies
// what it can. On the wire a header line, "vesk-today hand-over 1 N", then
// the N arguments, each followed by a NUL (an argument holds none).
struct HandOverRequest {
  static constexpr std::size_t kLargest = std::size_t{64} * 1024;
  static constexpr std::size_t kMostArguments = 256;

  enum class Read { Complete, Incomplete, Invalid };

  std::vector<std::string> arguments;

  std::string encoded() const;
  // Reads a request from the bytes received so far. Invalid for a header
  // of another form, more than kMostArguments, or more than kLargest bytes.
  static Read decode(std::string_view bytes, HandOverRequest& request);
};

}  // namespace host
