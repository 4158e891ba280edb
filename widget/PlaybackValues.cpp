/*
 * Reads single members out of a decoded state; numbers and truths have their JSON type checked
 * before they are converted, so a wrong type gives none.
 */
#include "widget/PlaybackValues.h"

namespace widget {

std::optional<std::string> stringMember(const std::optional<PlaybackValues>& values,
                                        const char* key) {
  return values ? values->stringForKey(key) : std::nullopt;
}

std::optional<float> numberMember(const std::optional<PlaybackValues>& values, const char* key) {
  if (!values) return std::nullopt;
  const auto value = values->objectForKey(key);
  if (!value || !value->isDouble()) return std::nullopt;
  return values->floatForKey(key);
}

std::optional<bool> truthMember(const std::optional<PlaybackValues>& values, const char* key) {
  if (!values) return std::nullopt;
  const auto value = values->objectForKey(key);
  // A number passes here as well as a boolean, whereas numberMember takes no boolean.
  if (!value || !(value->isBool() || value->isDouble())) return std::nullopt;
  return values->boolForKey(key);
}

}  // namespace widget
