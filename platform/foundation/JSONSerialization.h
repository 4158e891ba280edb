#pragma once

#include <optional>
#include <variant>

#include <QJsonArray>

#include "platform/foundation/Data.h"
#include "platform/foundation/Dictionary.h"

namespace foundation {

// A decoded top-level JSON value: an object or an array.
using JSONTopLevel = std::variant<Dictionary, QJsonArray>;

class JSONSerialization {
 public:
  // Strict decoding with no reading options: none for empty input, any syntax
  // error (a raw control character inside a string among them), or a
  // top-level value that is neither an object nor an array.
  static std::optional<JSONTopLevel> JSONObjectWithData(const Data& data);
};

}  // namespace foundation
