#include "protocol/PrintableText.h"

#include <cstdio>

namespace protocol {

std::string printableText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;  // UTF-8 passes through whole
    }
  }
  out += '"';
  return out;
}

}  // namespace protocol
