#include "platform/foundation/JSONSerialization.h"

#include <string_view>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace foundation {

namespace {

// RFC 8259 allows no raw control character (U+0000 to U+001F) inside a
// string, only its escape; Qt's reader takes them as they stand. Outside
// strings the reader refuses them itself.
bool hasRawControlCharacterInString(std::string_view bytes) {
  bool inString = false;
  bool escaped = false;
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (!inString) {
      inString = c == '"';
    } else if (c < 0x20) {
      return true;
    } else if (escaped) {
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '"') {
      inString = false;
    }
  }
  return false;
}

}  // namespace

std::optional<JSONTopLevel> JSONSerialization::JSONObjectWithData(const Data& data) {
  if (data.length() == 0 || hasRawControlCharacterInString(data.view())) return std::nullopt;
  // fromRawData: no copy; the document copies what it keeps.
  const QByteArray bytes =
      QByteArray::fromRawData(data.bytes(), static_cast<qsizetype>(data.length()));
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) return std::nullopt;
  if (document.isObject()) return Dictionary(document.object());
  if (document.isArray()) return document.array();
  return std::nullopt;
}

}  // namespace foundation
