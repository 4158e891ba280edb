#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

enum class CommandKind { Previous, TogglePlay, Next, Seek };

// One order from the widget.
struct Command {
  CommandKind kind;
  // For a seek: the position as a fraction of the track, 0.0 its start, 1.0 its end.
  double fraction = 0.0;

  friend bool operator==(const Command&, const Command&) = default;
};

// What a command URL asks for, or why it asks for nothing.
struct ParsedCommand {
  std::optional<Command> command;
  std::string error;  // set exactly when there is no command
};

// Longer texts are refused unread; the widget's longest is under 30 bytes.
inline constexpr std::size_t kMaxCommandURLLength = 256;

// What follows the scheme of a vesk:// URL ("previous" of "vesk://previous"),
// the scheme matched without regard to case, as in every URL; none for a URL
// of another scheme.
std::optional<std::string_view> commandURLRest(std::string_view url);

// Reads "vesk://previous", "vesk://togglePlay", "vesk://next" and
// "vesk://seek?F", F a plain decimal number from 0 to 1 ("0.500000"). Command
// words are case-sensitive, as the widget sends them; the scheme is not, as
// in every URL. Nothing is unescaped: any other text is refused.
ParsedCommand parseCommandURL(std::string_view url);

}  // namespace protocol
