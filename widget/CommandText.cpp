/*
 * Builds the plain strings that commands to the player are sent as.
 */
#include "widget/CommandText.h"

#include "platform/foundation/NumberText.h"

std::string commandURLText(std::string_view command) {
  return std::string(protocol::kCommandURLPrefix) + std::string(command);
}

std::string seekCommandText(float value) {
  return std::string(protocol::kSeekCommand) + protocol::kSeekSeparator +
         foundation::fixedNotation(static_cast<double>(value));
}
