#pragma once

#include <string>
#include <string_view>

namespace protocol {

// `text` quoted for a terminal: control characters, quotes and backslashes
// escaped, so that a URL from anyone cannot move the cursor or fake a line.
std::string printableText(std::string_view text);

}  // namespace protocol
