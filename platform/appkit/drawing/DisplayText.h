#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace appkit {

// At most this many characters of a text are shown in a tooltip or a menu,
// then an ellipsis.
inline constexpr int kLongestDisplayText = 1000;

// `text` cut to kLongestDisplayText UTF-16 units and an ellipsis when longer;
// never through the middle of a surrogate pair.
QString cutForDisplay(const QString& text);

// A name from outside (UTF-8) as it may be shown: control characters, line
// and paragraph separators and the bidirectional controls written out as
// \uXXXX, so that it can neither break the line nor reorder what is shown
// beside it, then cut as above.
std::string escapedForDisplay(std::string_view text);

}  // namespace appkit
