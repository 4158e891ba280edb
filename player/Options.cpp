#include "player/Options.h"

#include "protocol/PrintableText.h"

std::string usageText() {
  return "Usage: vesk-player [--idle]\n"
         "   or: vesk-player URL\n"
         "Plays a built-in playlist, silently, and shows it to vesk-today. With a\n"
         "vesk:// URL, hands that command to the running player, starting one first.\n"
         "\n"
         "  --idle     play nothing: the widget shows no track\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool optionsEnd = false;
  const auto failure = [](std::string error) { return ParsedOptions{std::nullopt, error}; };
  for (const std::string& argument : arguments) {
    if (!optionsEnd && argument == "--") {
      optionsEnd = true;
    } else if (!optionsEnd && argument.starts_with("-") && argument != "-") {
      const std::string name = argument.substr(0, argument.find('='));
      if (name != argument && (name == "--help" || name == "--version" || name == "--idle")) {
        return failure("option " + name + " takes no value");
      }
      if (argument == "--help") {
        options.action = Options::Action::Help;
      } else if (argument == "--version") {
        if (options.action != Options::Action::Help) options.action = Options::Action::Version;
      } else if (argument == "--idle") {
        options.idle = true;
      } else {
        return failure("unknown option " + protocol::printableText(argument));
      }
    } else if (options.url) {
      return failure("one URL at a time, not also " + protocol::printableText(argument));
    } else {
      options.url = argument;
    }
  }
  if (options.action == Options::Action::Help || options.action == Options::Action::Version) {
    return {options, {}};
  }
  if (options.url) {
    if (options.idle) return failure("--idle starts a player and takes no URL");
    options.action = Options::Action::Deliver;
  }
  return {options, {}};
}
