#pragma once

#include <string>
#include <string_view>

namespace appkit {

// At most this many characters (UTF-16 units, as Qt counts them) of a text
// are shown in a tooltip or a menu or read out by a screen reader; a longer
// text is cut there, back to the start of the character a reader sees as
// one, and ends with an ellipsis. A track line may be a megabyte long.
inline constexpr int kLongestReadableText = 1000;

// `text` (UTF-8) as a tooltip shows it and a screen reader reads it. Only the
// start of a long text is looked at.
std::string readableText(std::string_view text);

// A name from outside (UTF-8) as it may be shown: control characters, line
// and paragraph separators and the bidirectional controls written out as
// \uXXXX, so that it can neither break the line nor reorder what is shown
// beside it, then cut as above.
std::string escapedForDisplay(std::string_view text);

}  // namespace appkit
