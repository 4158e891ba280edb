#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Dictionary.h"

namespace widget {

// The player's state as decoded from a state file: a map from key to string,
// number or boolean, never changed after decoding.
using PlaybackValues = foundation::Dictionary;

// A member as the widget reads it: none for none, for an absent key, and for
// a member of another JSON type than the player writes.
std::optional<std::string> stringMember(const std::optional<PlaybackValues>& values,
                                        const char* key);
// A number, in single precision.
std::optional<float> numberMember(const std::optional<PlaybackValues>& values, const char* key);
// The truth of a boolean or a number.
std::optional<bool> truthMember(const std::optional<PlaybackValues>& values, const char* key);

}  // namespace widget
