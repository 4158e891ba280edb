#include "platform/appkit/drawing/DisplayText.h"

namespace appkit {

namespace {
bool needsEscape(char32_t c) {
  const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
  const bool separator = c == 0x2028 || c == 0x2029;
  const bool bidiControl = c == 0x061c || c == 0x200e || c == 0x200f ||
                           (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
  return control || separator || bidiControl;
}
}  // namespace

QString cutForDisplay(const QString& text) {
  if (text.size() <= kLongestDisplayText) return text;
  qsizetype keep = kLongestDisplayText;
  if (text.at(keep - 1).isHighSurrogate()) --keep;
  return text.left(keep) + QChar(0x2026);
}

std::string escapedForDisplay(std::string_view text) {
  const QString decoded = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString shown;
  // Past the cut the rest is not looked at.
  for (qsizetype at = 0; at < decoded.size() && shown.size() <= kLongestDisplayText;) {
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
  return cutForDisplay(shown).toStdString();
}

}  // namespace appkit
