/*
 * Turns the arguments into one Options value or one error line. The shared command-line parser
 * splits options from plain arguments by the rules given here; parseOptions then settles which
 * action wins and which combinations are refused. With no URL, --help or --version the action
 * stays Play. The usage text is only built here; printing it is the caller's part.
 */
#include "player/Options.h"

#include "platform/foundation/CommandLine.h"
#include "protocol/PrintableText.h"

namespace player {

std::string usageText() {
  return "Usage: vesk-player [--idle | --paused]\n"
         "   or: vesk-player URL\n"
         "Plays a built-in playlist, silently, and shows it to vesk-today. With a\n"
         "vesk:// URL, hands that command to the running player, starting one first.\n"
         "\n"
         "  --idle     play nothing: the widget shows no track\n"
         "  --paused   start paused at the first track, as a handler starts it\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
  static const foundation::CommandLineRules rules{
      {{"--help"}, {"--version"}, {"--idle"}, {"--paused"}}, true, protocol::printableText};
  Options options;
  const auto failure = [](std::string error) {
    return ParsedOptions{std::nullopt, std::move(error)};
  };
  const foundation::CommandLine line = foundation::parseCommandLine(arguments, rules);
  if (!line) return failure(line.error);
  for (const auto& given : line.options) {
    if (given.name == "--help") {
      options.action = Options::Action::Help;
    } else if (given.name == "--version") {
      // Help outranks version in either order: --version --help and --help --version both end as
      // Help.
      if (options.action != Options::Action::Help) options.action = Options::Action::Version;
    } else {
      (given.name == "--idle" ? options.idle : options.paused) = true;
    }
  }
  // Checked before help and version return, so --help with two URLs is still an error.
  if (line.arguments.size() > 1) {
    return failure("one URL at a time, not also " + protocol::printableText(line.arguments[1]));
  }
  if (!line.arguments.empty()) options.url = line.arguments.front();
  // Returned before the URL checks below: --help --idle with a URL gives Help, not a failure.
  if (options.action == Options::Action::Help || options.action == Options::Action::Version) {
    return {options, {}};
  }
  if (options.url) {
    if (options.idle) return failure("--idle starts a player and takes no URL");
    if (options.paused) return failure("--paused starts a player and takes no URL");
    options.action = Options::Action::Deliver;
  }
  return {options, {}};
}

}  // namespace player
