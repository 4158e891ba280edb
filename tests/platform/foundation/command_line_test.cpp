#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/CommandLine.h"

namespace {

using foundation::CommandLineRules;
using foundation::parseCommandLine;

// Appended, not "<" + a temporary: GCC 12 at -O3 sees an overlapping copy
// there (-Wrestrict) that cannot happen.
std::string angleQuoted(std::string_view text) {
  std::string quoted = "<";
  quoted += text;
  quoted += '>';
  return quoted;
}

CommandLineRules rules(bool takesArguments) {
  return {{{"--flag"}, {"--name", true, "needs a name"}}, takesArguments, angleQuoted};
}

// The words of a parse, or its error: "--flag --name=a | x y".
std::string shown(const std::vector<std::string>& words, bool takesArguments) {
  const auto line = parseCommandLine(words, rules(takesArguments));
  if (!line) return "error: " + line.error;
  std::string out;
  for (const auto& given : line.options) {
    // The equals sign appears only when a value is present, which keeps an empty value ("--name=")
    // distinct from an option without one ("--flag").
    out += given.name + (given.value ? "=" + *given.value : "") + " ";
  }
  out += "|";
  for (const auto& argument : line.arguments) out += " " + argument;
  return out;
}

TEST(CommandLine, ReadsOptionsValuesAndArgumentsByOneRule) {
  // "--name=b=c" splits at the first equals sign, giving the value "b=c". When arguments are
  // allowed, the first "--" ends the options and is dropped, so {"--", "--flag", "--"} leaves
  // "--flag" and "--" as arguments.
  const struct {
    std::vector<std::string> words;
    bool takesArguments;
    std::string expected;
  } cases[] = {
      {{}, false, "|"},
      {{"--flag", "--name", "a", "--name=b=c"}, false, "--flag --name=a --name=b=c |"},
      // A value is the next word, whatever it looks like.
      {{"--name", "--flag"}, false, "--name=--flag |"},
      {{"--name="}, false, "--name= |"},
      {{"--name"}, false, "error: option --name needs a name"},
      {{"--flag=yes"}, false, "error: option --flag takes no value"},
      {{"--other=1"}, false, "error: unknown option <--other=1>"},
      {{"-f"}, false, "error: unknown option <-f>"},
      // Without arguments, neither "--" nor "-" nor a word has a meaning.
      {{"word"}, false, "error: unexpected argument <word>"},
      {{"--", "x"}, false, "error: unknown option <-->"},
      {{"-"}, false, "error: unknown option <->"},
      {{"vesk://next", "--flag", "-"}, true, "--flag | vesk://next -"},
      {{"--", "--flag", "--"}, true, "| --flag --"},
      {{"--bogus"}, true, "error: unknown option <--bogus>"},
  };
  for (const auto& c : cases) {
    std::string words;
    for (const auto& word : c.words) words += " " + word;
    EXPECT_EQ(shown(c.words, c.takesArguments), c.expected) << words;
  }
}

}  // namespace
