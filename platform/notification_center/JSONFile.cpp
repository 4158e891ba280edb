/*
 * Reads a whole file into memory and decodes it, turning an unreadable file and content that is no
 * JSON object into exceptions that name the file.
 */
#include "platform/notification_center/JSONFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <variant>

#include "platform/foundation/JSONSerialization.h"

namespace notification_center {

QJsonObject readJSONObjectFile(const std::string& path, const std::string& kind) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(kind + " " + path + ": cannot be read");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto decoded = foundation::JSONSerialization::JSONObjectWithData(foundation::Data(bytes));
  // The decoder may yield nothing or a value of another type, such as an array; both end in the
  // same error.
  if (!decoded || !std::holds_alternative<foundation::Dictionary>(*decoded)) {
    throw std::runtime_error(kind + " " + path + ": not a JSON object");
  }
  return std::get<foundation::Dictionary>(*decoded).jsonObject();
}

}  // namespace notification_center
