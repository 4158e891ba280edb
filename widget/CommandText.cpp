/*
 * Builds command texts and their URLs; the id is escaped while its command is built, because
 * commandURLText copies what it gets unchanged.
 */
#include "widget/CommandText.h"

#include "platform/foundation/NumberText.h"

namespace widget {

std::string commandURLText(std::string_view command) {
  return std::string(protocol::kCommandURLPrefix) + std::string(command);
}

std::string seekCommandText(float value) {
  return std::string(protocol::kSeekCommand) + protocol::kSeekSeparator +
         foundation::fixedNotation(static_cast<double>(value));
}

std::string choosePlayerCommandText(std::string_view id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text =
      std::string(protocol::kChoosePlayerCommand) + "?" + protocol::kChoosePlayerIdParameter + "=";
  for (const char c : id) {
    // Where char is signed, a byte above 0x7F would be negative and its shifted value would index
    // outside kHex. UTF-8 "é", bytes C3 A9, becomes "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~';
    if (unreserved) {
      text += c;
    } else {
      text += '%';
      text += kHex[byte >> 4];
      text += kHex[byte & 0x0f];
    }
  }
  return text;
}

}  // namespace widget
