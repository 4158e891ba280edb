#include "host/DesktopEntryText.h"

#include <string_view>

namespace host {

std::optional<std::string> execArgument(const std::string& path) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // An entry names its program by an absolute path.
  if (path.empty() || path.front() != '/') return std::nullopt;
  bool quoted = false;
  for (const unsigned char c : path) {
    if (c < 0x20 || c == 0x7f) return std::nullopt;
    quoted |= kReserved.find(char(c)) != std::string_view::npos;
  }
  std::string argument;
  if (quoted) argument += '"';
  for (const char c : path) {
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += "\\\\";
    if (c == '\\') {
      argument += "\\\\";
    } else if (c == '%') {
      argument += "%%";
    } else {
      argument += c;
    }
  }
  if (quoted) argument += '"';
  return argument;
}

std::optional<std::string> pathValue(const std::string& path) {
  // Whatever could not be named in Exec is not named here either.
  if (!execArgument(path)) return std::nullopt;
  std::string value;
  for (const char c : path) value += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return value;
}

}  // namespace host
