#include "platform/appkit/drawing/DisplayText.h"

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

bool needsEscape(char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
  const bool separator = c == 0x2028 || c == 0x2029;
  const bool bidiControl = c == 0x061c || c == 0x200e || c == 0x200f ||
                           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
  return control || separator || bidiControl;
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

std::string escapedForDisplay(std::string_view text) {
  // Each character shown takes at most four bytes: past the cut the rest is
  // not looked at.
  const std::string_view start = wholeCharacters(text, std::size_t{4} * (kLongestReadableText + 1));
  const QString decoded = QString::fromUtf8(start.data(), static_cast<qsizetype>(start.size()));
  QString shown;
  for (qsizetype at = 0; at < decoded.size() && shown.size() <= kLongestReadableText;) {
    const QChar unit = decoded.at(at);
    const bool pair =
        unit.isHighSurrogate() && at + 1 < decoded.size() && decoded.at(at + 1).isLowSurrogate();
    const qsizetype length = pair ? 2 : 1;
    const char32_t c = pair ? QChar::surrogateToUcs4(unit, decoded.at(at + 1)) : unit.unicode();
    if (needsEscape(c)) {
      shown +=
          QStringLiteral("\\u") + QString::number(uint(c), 16).toUpper().rightJustified(4, '0');
    } else {
      shown += decoded.mid(at, length);
    }
    at += length;
  }
  return readableText(shown.toStdString());
}

}  // namespace appkit
