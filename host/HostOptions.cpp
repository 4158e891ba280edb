/*
 * Turns the command line into HostOptions or a one-line complaint. The rules built here let
 * foundation::parseCommandLine() split names from values; parseHostOptions() then reads each
 * value, and only after that judges which options go together. The table of numeric options feeds
 * both steps, so an option's range and its wording stay in one place.
 */
#include "host/HostOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>

#include "platform/foundation/CommandLine.h"
#include "protocol/PrintableText.h"

namespace host {

namespace {

// A plain decimal number, whole text, in the C locale whatever the environment.
std::optional<double> number(const std::string& text) {
  // The fixed format takes no exponent, so "1e3" stops at the "e" and is refused, as is "320pt".
  // from_chars does accept "inf" and "nan", which is why the value must also be finite.
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The member pointer lets one branch of parseHostOptions() check and store any numeric option,
// whichever field it belongs to.
struct NumberRule {
  double HostOptions::*member;
  double lowest;  // exclusive when `open`, else inclusive
  bool open;
  double highest;
  const char* wanted;
};

// The figure --width's rule spells out.
static_assert(kNarrowestWidth == 266.0);

// Built on the first call and kept until the program ends, so the returned reference and iterators
// into it stay valid.
const std::map<std::string, NumberRule>& numberOptions() {
  static const std::map<std::string, NumberRule> rules = {
      {"--width",
       {&HostOptions::width, kNarrowestWidth, false, 4096.0,
        "a width in points from 266 (the narrowest at which the buttons and the times fit) "
        "to 4096"}},
      {"--after", {&HostOptions::after, 0.0, false, 3600.0, "seconds from 0 to 3600"}},
      {"--scale", {&HostOptions::scale, 0.0, true, 8.0, "a scale above 0 and up to 8"}},
  };
  return rules;
}

// Which words the command line holds; what they mean is read below.
const foundation::CommandLineRules& commandLineRules() {
  static const foundation::CommandLineRules rules = [] {
    foundation::CommandLineRules made;
    made.quote = protocol::printableText;
    made.options = {{"--help"},
                    {"--version"},
                    {"--describe"},
                    {"--above"},
                    {"--snapshot", true, "needs a file name"},
                    {"--describe-file", true, "needs a file name"},
                    {"--autostart", true, "wants on or off"},
                    {"--appearance", true, "wants dark, light or auto"}};
    // Numeric options join from their table, so a new row there is known to the parser without a
    // second entry here.
    for (const auto& [name, rule] : numberOptions()) {
      made.options.push_back({name, true, std::string("needs a value: ") + rule.wanted});
    }
    return made;
  }();
  return rules;
}

}  // namespace

// The figures in this text are written by hand: a change to the width limits or to the defaults in
// HostOptions must be repeated here.
std::string hostUsageText() {
  return "Usage: vesk-today [--width W] [--above] [--appearance LOOK] [--describe-file FILE]\n"
         "   or: vesk-today (--snapshot FILE | --describe) [--after S] [--scale N] [--width W]\n"
         "                  [--appearance LOOK]\n"
         "   or: vesk-today --autostart on|off\n"
         "Shows what the Vesk player plays, in a small window, and controls it.\n"
         "The window sits on the desktop below other windows, on every workspace;\n"
         "a second vesk-today hands over to the one already running.\n"
         "\n"
         "  --width W             the widget's width in points, 266 to 4096 (default 320)\n"
         "  --above               keep the window above other windows instead\n"
         "  --appearance LOOK     dark (the default), light, or auto to follow the desktop's\n"
         "                        preference and its high contrast; the window keeps it\n"
         "                        for later runs\n"
         "  --describe-file FILE  write the view tree as JSON to FILE on each SIGUSR1\n"
         "  --snapshot FILE       run without a window, then write one frame as a PNG\n"
         "  --describe            run without a window, then print the view tree as JSON\n"
         "  --after S             seconds to run before --snapshot or --describe (1.5)\n"
         "  --scale N             device pixels per point of the snapshot (1)\n"
         "  --autostart on|off    start the widget at login, or no longer, and exit\n"
         "  --help                show this help and exit\n"
         "  --version             show the version and exit\n";
}

ParsedHostOptions parseHostOptions(const std::vector<std::string>& arguments) {
  HostOptions options;
  bool help = false;
  bool version = false;
  bool timingGiven = false;  // --after or --scale
  bool autostartGiven = false;
  bool othersGiven = false;  // anything but --autostart
  // A failure carries no options at all, so a caller cannot go on with half-read ones.
  const auto failure = [](std::string error) {
    return ParsedHostOptions{std::nullopt, std::move(error)};
  };
  const foundation::CommandLine line = foundation::parseCommandLine(arguments, commandLineRules());
  if (!line) return failure(line.error);
  for (const auto& [name, value] : line.options) {
    // Names are recorded apart from values, because a value equal to its default does not show
    // whether the option was typed. HandOverResponder walks this set to apply just what was asked
    // for.
    options.given.insert(name);
    othersGiven |= name != "--autostart";
    // The chain of conditions picks the one bool to set; --describe is what remains at its end.
    if (name == "--help" || name == "--version" || name == "--describe" || name == "--above") {
      (name == "--help"      ? help
       : name == "--version" ? version
       : name == "--above"   ? options.above
                             : options.describe) = true;
    } else if (name == "--autostart") {
      if (*value != "on" && *value != "off") return failure("option --autostart wants on or off");
      options.autostart = *value == "on";
      autostartGiven = true;
    } else if (name == "--appearance") {
      options.appearance = lookChoiceNamed(*value);
      if (!options.appearance) {
        return failure("option --appearance wants dark, light or auto, not " +
                       protocol::printableText(*value));
      }
    } else if (const auto rule = numberOptions().find(name); rule != numberOptions().end()) {
      const auto parsed = number(*value);
      const NumberRule& r = rule->second;
      // An open rule refuses its lowest value too: --scale 0 fails while --after 0 passes. For
      // --width, 266 and 4096 pass and 265.9 does not.
      if (!parsed || (r.open ? *parsed <= r.lowest : *parsed < r.lowest) || *parsed > r.highest) {
        return failure("option " + name + " wants " + r.wanted + ", not " +
                       protocol::printableText(*value));
      }
      options.*(r.member) = *parsed;
      // Any numeric option but --width counts as timing and so needs a headless run; a new row in
      // the table would fall under this as well.
      timingGiven |= name != "--width";
    } else if (name == "--snapshot" || name == "--describe-file") {
      // An empty name would still set the optional, and headless() asks only whether snapshotPath
      // is set.
      if (value->empty()) return failure("option " + name + " needs a file name");
      (name == "--snapshot" ? options.snapshotPath : options.describeFilePath) = *value;
    }
  }
  // Help wins over version, and both over the checks of combinations below: "--help --autostart
  // on" shows the help. Values were judged in the loop already, so "--help --width 5" is an error.
  if (help || version) {
    options.action = help ? HostOptions::Action::Help : HostOptions::Action::Version;
    return {options, {}};
  }
  if (autostartGiven) {
    if (othersGiven) return failure("--autostart goes alone");
    options.action = HostOptions::Action::Autostart;
    return {options, {}};
  }
  // Goes by the option's presence, not its value: "--after 1.5" alone is refused although 1.5 is
  // the default.
  if (timingGiven && !options.headless()) {
    return failure("--after and --scale go with --snapshot or --describe");
  }
  if (options.above && options.headless()) {
    return failure("--above needs the window; --snapshot and --describe run without one");
  }
  if (options.describeFilePath && options.headless()) {
    return failure("--describe-file needs the window; --snapshot and --describe run without one");
  }
  return {options, {}};
}

}  // namespace host
