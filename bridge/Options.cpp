/*
 * Turns the command line into one action, or into one line of error. The words are split by
 * foundation::parseCommandLine; what is left here is to check the player's name, allow a single
 * URL and settle which action wins. Follow is the default, and stays when neither a URL nor --help
 * or --version is given.
 */
#include "bridge/Options.h"

#include "bridge/BridgeCommand.h"
#include "platform/foundation/CommandLine.h"
#include "protocol/PrintableText.h"

namespace bridge {

std::string bridgeUsageText() {
  return "Usage: vesk-mpris [--player NAME]\n"
         "   or: vesk-mpris URL\n"
         "Shows vesk-today the MPRIS player on the session bus that most recently\n"
         "started playing (or the one chosen with vesk://choosePlayer?id=ID), lists\n"
         "the others, and carries the widget's commands to it. With a vesk:// URL,\n"
         "hands that command to the running vesk-mpris.\n"
         "\n"
         "  --player NAME  follow only org.mpris.MediaPlayer2.NAME (and its instances)\n"
         "  --help         show this help and exit\n"
         "  --version      show the version and exit\n";
}

ParsedBridgeOptions parseBridgeOptions(const std::vector<std::string>& arguments) {
  static const foundation::CommandLineRules rules{
      {{"--help"}, {"--version"}, {"--player", true, "needs a player's name"}},
      true,
      protocol::printableText};
  BridgeOptions options;
  bool help = false;
  bool version = false;
  const auto failure = [](std::string error) {
    return ParsedBridgeOptions{std::nullopt, std::move(error)};
  };
  const foundation::CommandLine line = foundation::parseCommandLine(arguments, rules);
  if (!line) return failure(line.error);
  for (const auto& [name, value] : line.options) {
    if (name == "--player") {
      // Checked here because the name later becomes part of a bus name to compare with.
      if (!isPlayerId(*value)) {
        return failure("--player " + protocol::printableText(*value) +
                       " is no player's name (such as mpv or vlc)");
      }
      options.player = *value;
    } else {
      (name == "--help" ? help : version) = true;
    }
  }
  if (line.arguments.size() > 1) {
    return failure("one URL at a time, not also " + protocol::printableText(line.arguments[1]));
  }
  // Carried as given: whether it is a command the bridge knows is not checked here.
  if (!line.arguments.empty()) options.url = line.arguments.front();
  // Settled before the URL is looked at, so --help with both --player and a URL still shows the
  // help; --help also wins over --version.
  if (help || version) {
    options.action = help ? BridgeOptions::Action::Help : BridgeOptions::Action::Version;
    return {options, {}};
  }
  if (options.url) {
    if (!options.player.empty()) return failure("--player follows players and takes no URL");
    options.action = BridgeOptions::Action::Deliver;
  }
  return {options, {}};
}

}  // namespace bridge
