#pragma once

#include <string>
#include <string_view>

namespace protocol {

// `text` quoted for a terminal: control characters (C0 and C1), the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
// U+2069), bytes that are no UTF-8, quotes and backslashes escaped, so that a
// URL from anyone cannot move the cursor, fake a line or turn the rest of it
// around, in a UTF-8 terminal or an 8-bit one.
std::string printableText(std::string_view text);

}  // namespace protocol
