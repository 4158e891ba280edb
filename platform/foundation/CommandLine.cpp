/*
 * Turns a list of words into options and arguments in one left-to-right pass. A word is either
 * stored as an argument or matched by name against the rules, and the first one that breaks them
 * ends the pass with an error.
 */
#include "platform/foundation/CommandLine.h"

#include <algorithm>

namespace foundation {

namespace {

// Starts from a fresh CommandLine, so whatever was parsed before the error is dropped.
CommandLine refused(std::string error) {
  CommandLine line;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& words, const CommandLineRules& rules) {
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (rules.takesArguments && !optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    const bool looksLikeOption =
        !optionsEnded && word.starts_with("-") && (word != "-" || !rules.takesArguments);
    if (!looksLikeOption) {
      if (!rules.takesArguments) return refused("unexpected argument " + rules.quote(word));
      line.arguments.push_back(word);
      continue;
    }
    // With no '=' this is npos, and substr(0, npos) then yields the whole word as the name.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const auto option = std::find_if(rules.options.begin(), rules.options.end(),
                                     [&](const auto& known) { return known.name == name; });
    if (option == rules.options.end()) return refused("unknown option " + rules.quote(word));
    CommandLine::Given given{name, std::nullopt};
    if (!option->takesValue) {
      if (equals != std::string::npos) return refused("option " + name + " takes no value");
    } else if (equals != std::string::npos) {
      given.value = word.substr(equals + 1);
    } else if (i + 1 < words.size()) {
      // The next word is taken whatever it looks like: "--width --height" gives --width the value
      // "--height". The increment keeps the loop from reading it again.
      given.value = words[++i];
    } else {
      return refused("option " + name + " " + option->missingValue);
    }
    line.options.push_back(std::move(given));
  }
  return line;
}

}  // namespace foundation
