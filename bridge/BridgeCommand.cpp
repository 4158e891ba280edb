/*
 * Turns a command URL into a BridgeCommand, or into an error text for whoever sent it. The parser
 * tries the bridge's own two commands first, choosing a player and raising its window, and hands
 * any other URL to the protocol's parser. A player's id is percent-decoded before it is checked,
 * so escapes cannot bring in a character the check refuses.
 */
#include "bridge/BridgeCommand.h"

#include "protocol/CommandURL.h"
#include "protocol/Contract.h"
#include "protocol/PrintableText.h"

namespace bridge {

namespace {

ParsedBridgeCommand failure(std::string error) {
  return {std::nullopt, std::move(error)};
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes undone; none when one is broken.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // Both digits must be there: in `%4` at the end, i + 2 equals the size, so high and then low
    // become -1 and the text is refused. `%2E` gives 2 * 16 + 14 = 46, a dot.
    const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? hexValue(text[i + 2]) : -1;
    if (low < 0) return std::nullopt;
    decoded += char(high * 16 + low);
    i += 2;
  }
  return decoded;
}

ParsedBridgeCommand choosePlayer(std::string_view url, std::string_view rest) {
  const std::string query = std::string(protocol::kChoosePlayerIdParameter) + "=";
  const std::string_view usage = "choosePlayer needs a player's id, as in choosePlayer?id=vlc";
  if (rest.empty() || rest.front() != '?' || !rest.substr(1).starts_with(query)) {
    return failure(std::string(usage) + ", not " + protocol::printableText(url));
  }
  // All that follows the `=` is the id; in `id=vlc&x=1` the `&` makes isPlayerId refuse it.
  const std::string_view encoded = rest.substr(1 + query.size());
  if (encoded.empty()) return failure(std::string(usage));
  const auto id = percentDecoded(encoded);
  if (!id || !isPlayerId(*id)) {
    return failure("choosePlayer: " + protocol::printableText(id ? *id : encoded) +
                   " is no player's id (the part of its bus name after "
                   "org.mpris.MediaPlayer2.)");
  }
  BridgeCommand command;
  command.kind = BridgeCommand::Kind::ChoosePlayer;
  command.playerId = *id;
  return {command, {}};
}

}  // namespace

// Bridge::choosePlayer appends the id to the bus name prefix and reports it unescaped, so both
// rely on this character set. Empty elements, as in `a..b`, are refused too.
bool isPlayerId(std::string_view id) {
  if (id.empty() || id.size() > kMaxPlayerIdLength || id.front() == '.' || id.back() == '.') {
    return false;
  }
  char previous = 0;
  for (const char c : id) {
    const bool element = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!element && c != '.') return false;
    if (c == '.' && previous == '.') return false;
    previous = c;
  }
  return true;
}

ParsedBridgeCommand parseBridgeCommandURL(std::string_view url) {
  // Comes before any parsing, and its error gives the size alone, not the long URL.
  if (url.size() > kMaxBridgeCommandURLLength) {
    return failure("command URL of " + std::to_string(url.size()) + " bytes is too long");
  }
  if (const auto afterScheme = protocol::commandURLRest(url)) {
    const std::string_view rest = *afterScheme;
    const std::string_view word = rest.substr(0, rest.find('?'));
    if (word == protocol::kChoosePlayerCommand) {
      return choosePlayer(url, rest.substr(word.size()));
    }
    if (word == protocol::kRaiseCommand) {
      // Even a bare `?` after the word counts as an argument.
      if (word.size() != rest.size()) {
        return failure("raise takes no argument: " + protocol::printableText(url));
      }
      BridgeCommand command;
      command.kind = BridgeCommand::Kind::Raise;
      return {command, {}};
    }
  }
  const protocol::ParsedCommand parsed = protocol::parseCommandURL(url);
  if (!parsed.command) return failure(parsed.error);
  BridgeCommand command;
  command.command = *parsed.command;
  return {command, {}};
}

}  // namespace bridge
