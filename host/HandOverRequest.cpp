/*
 * Frames a command line as a counted list of NUL-ended strings and reads it back from a stream
 * that may arrive in pieces. decode() is given all bytes gathered so far, not just the newest, and
 * says whether to wait, stop or go on.
 */
#include "host/HandOverRequest.h"

#include <charconv>

namespace host {

namespace {
constexpr std::string_view kHeader = "vesk-today hand-over 1 ";
}  // namespace

std::string HandOverRequest::encoded() const {
  std::string bytes = std::string(kHeader) + std::to_string(arguments.size()) + '\n';
  // Up to a NUL of its own, as a command line's argument ends there.
  for (const std::string& argument : arguments) {
    bytes += argument.c_str();
    bytes += '\0';
  }
  return bytes;
}

HandOverRequest::Read HandOverRequest::decode(std::string_view bytes, HandOverRequest& request) {
  if (bytes.size() > kLargest) return Read::Invalid;
  const std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string_view::npos) {
    // Before the newline comes, what is there must match as much of the header: "vesk" waits,
    // "vexk" is refused at once. The count gets at most 8 characters, so a line without an end is
    // not waited for.
    const std::size_t seen = std::min(bytes.size(), kHeader.size());
    if (bytes.substr(0, seen) != kHeader.substr(0, seen) || bytes.size() > kHeader.size() + 8) {
      return Read::Invalid;
    }
    return Read::Incomplete;
  }
  const std::string_view header = bytes.substr(0, lineEnd);
  if (!header.starts_with(kHeader)) return Read::Invalid;
  const std::string_view countText = header.substr(kHeader.size());
  std::size_t count = 0;
  const auto [end, error] =
      std::from_chars(countText.data(), countText.data() + countText.size(), count);
  // from_chars stops at the first character that is no digit, so "3x" is caught by `end`.
  if (countText.empty() || error != std::errc() || end != countText.data() + countText.size() ||
      count > kMostArguments) {
    return Read::Invalid;
  }
  std::vector<std::string> arguments;
  std::size_t at = lineEnd + 1;
  while (arguments.size() < count) {
    const std::size_t stop = bytes.find('\0', at);
    if (stop == std::string_view::npos) return Read::Incomplete;
    arguments.emplace_back(bytes.substr(at, stop - at));
    at = stop + 1;
  }
  // Bytes after the last counted argument refuse the request; `request` is written only past this
  // point.
  if (at != bytes.size()) return Read::Invalid;
  request.arguments = std::move(arguments);
  return Read::Complete;
}

}  // namespace host
