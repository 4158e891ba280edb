#include "widget/CommandText.h"

#include "platform/foundation/NumberText.h"

std::string commandURLText(std::string_view command) {
  return std::string("vesk://") + std::string(command);
}

std::string seekCommandText(float value) {
  return "seek?" + foundation::fixedNotation(static_cast<double>(value));
}
