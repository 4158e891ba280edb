#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The one way the programs read their command lines: long options only,
// a flag as `--name`, an option with a value as `--name=VALUE` or
// `--name VALUE`. What each option means, and which may go together, stays
// with each program; this reads the words and says what is wrong in one line.
struct CommandLineRules {
  struct Option {
    std::string name;  // with its dashes: "--width"
    bool takesValue = false;
    // Ends "option NAME ..." when the value is missing: "needs a file name".
    std::string missingValue = "needs a value";
  };
  std::vector<Option> options;
  // Whether arguments other than options are taken (a URL). When they are,
  // "--" ends the options and "-" is one such argument; when not, both are
  // refused like any other word.
  bool takesArguments = false;
  // Shows an argument inside a message, quoted and harmless to a terminal.
  std::function<std::string(std::string_view)> quote;
};

struct CommandLine {
  struct Given {
    std::string name;
    std::optional<std::string> value;  // none for a flag
  };
  std::vector<Given> options;  // in the order given
  std::vector<std::string> arguments;
  std::string error;  // empty unless the line was refused

  explicit operator bool() const { return error.empty(); }
};

CommandLine parseCommandLine(const std::vector<std::string>& words, const CommandLineRules& rules);

}  // namespace foundation
