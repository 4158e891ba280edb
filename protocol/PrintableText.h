#pragma once

#include <string>
#include <string_view>

namespace protocol {

// `text` quoted for a terminal: control characters (C0 and C1), bytes that are
// no UTF-8, quotes and backslashes escaped, so that a URL from anyone cannot
// move the cursor or fake a line, in a UTF-8 terminal or an 8-bit one.
std::string printableText(std::string_view text);

}  // namespace protocol
