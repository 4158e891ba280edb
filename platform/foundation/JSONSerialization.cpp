#include "platform/foundation/JSONSerialization.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace foundation {

std::optional<JSONTopLevel> JSONSerialization::JSONObjectWithData(const Data& data) {
  if (data.length() == 0) return std::nullopt;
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
