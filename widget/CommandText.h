#pragma once

#include <string>
#include <string_view>

#include "protocol/Contract.h"

namespace widget {

// The texts of the commands the widget sends the player, and of their URLs.
// Forming them needs nothing of the platform.

inline constexpr std::string_view kCommandPrevious = protocol::kPreviousCommand;
inline constexpr std::string_view kCommandTogglePlay = protocol::kTogglePlayCommand;
inline constexpr std::string_view kCommandNext = protocol::kNextCommand;
inline constexpr std::string_view kCommandRaise = protocol::kRaiseCommand;

// "vesk://" followed by the command text, unchanged: no escaping, case kept.
std::string commandURLText(std::string_view command);
// "seek?" followed by the value, widened to double, in six-decimal fixed
// notation with a full stop.
std::string seekCommandText(float value);
// "choosePlayer?id=" followed by the id, every byte but letters, digits
// and "-._~" percent-encoded, so that no id can add to the command.
std::string choosePlayerCommandText(std::string_view id);

}  // namespace widget
