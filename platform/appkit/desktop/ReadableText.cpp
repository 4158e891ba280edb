#include "platform/appkit/desktop/ReadableText.h"

#include <algorithm>

#include <QString>
#include <QTextBoundaryFinder>

namespace appkit {

namespace {
// A UTF-16 unit takes at most three bytes of UTF-8 (a pair of them, four):
// this many bytes, less a cut character, hold at least the longest readable
// text, so a text longer than this is always cut.
constexpr std::size_t kBytesLooked = std::size_t{3} * (kLongestReadableText + 1);

// The start of `text` no longer than `bytes`, not ending inside a character.
std::string_view wholeCharacters(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  std::size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}
}  // namespace

std::string readableText(std::string_view text) {
  const std::string_view start = wholeCharacters(text, kBytesLooked);
  const QString looked = QString::fromUtf8(start.data(), static_cast<qsizetype>(start.size()));
  if (start.size() == text.size() && looked.size() <= kLongestReadableText) {
    return std::string(text);
  }
  // Back to a boundary a reader sees, so that no letter loses its accent and
  // no emoji its joined parts.
  QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, looked);
  boundaries.setPosition(kLongestReadableText);
  const qsizetype cut = boundaries.isAtBoundary()
                            ? kLongestReadableText
                            : std::max<qsizetype>(0, boundaries.toPreviousBoundary());
  return (looked.left(cut) + QChar(0x2026)).toStdString();
}

}  // namespace appkit
