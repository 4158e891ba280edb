#include "protocol/PrintableText.h"

#include <cstdio>

namespace protocol {

namespace {

void appendEscapedByte(std::string& out, unsigned char byte) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  out += escaped;
}

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the bytes
// there are no such sequence (a stray continuation byte, an overlong form, a
// surrogate, a truncated tail).
size_t utf8SequenceLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // the second byte's allowed range
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xbf)) return 0;
  }
  return length;
}

// The code point of the well-formed sequence of `length` bytes at `at`.
char32_t decode(std::string_view text, size_t at, size_t length) {
  static constexpr unsigned char kLeadMask[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  char32_t point = static_cast<unsigned char>(text[at]) & kLeadMask[length];
  for (size_t i = 1; i < length; ++i) {
    point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
  }
  return point;
}

// C1 controls, which a terminal acts on as on the C0 ones, and the
// bidirectional controls, which reorder what follows them on the line: a
// URL could make a refusal read as something else.
bool actsOnTheLine(char32_t point) {
  return (point >= 0x80 && point <= 0x9f) || point == 0x061c || point == 0x200e ||
         point == 0x200f || (point >= 0x202a && point <= 0x202e) ||
         (point >= 0x2066 && point <= 0x2069);
}

}  // namespace

std::string printableText(std::string_view text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    // 0 for a C0 control, DEL, and a byte that is no UTF-8: a lone byte of
    // 0x80 to 0x9f is a C1 control to an 8-bit terminal.
    const size_t length =
        byte >= 0x80 ? utf8SequenceLength(text, at) : (byte < 0x20 || byte == 0x7f ? 0 : 1);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      ++at;
    } else if (length == 0) {
      appendEscapedByte(out, byte);
      ++at;
    } else if (const char32_t point = decode(text, at, length); actsOnTheLine(point)) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(point));
      out += escaped;
      at += length;
    } else {
      out.append(text, at, length);  // text, UTF-8 included, passes through whole
      at += length;
    }
  }
  out += '"';
  return out;
}

}  // namespace protocol
