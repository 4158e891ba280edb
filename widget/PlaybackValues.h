#pragma once

#include "platform/foundation/Dictionary.h"

namespace widget {

// The player's state as decoded from a state file: a map from key to string,
// number or boolean, never changed after decoding.
using PlaybackValues = foundation::Dictionary;

}  // namespace widget
