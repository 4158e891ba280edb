/*
 * Turns the text of one command URL into a Command, or into a reason for refusing it.
 * parseCommandURL bounds the length, has commandURLRest cut off the scheme, splits what is left
 * into a word and a query, and passes the query to seek or matches the word against the commands
 * without arguments. Its refusals go through failure, which leaves the command empty. Nothing is
 * kept between calls.
 */
#include "protocol/CommandURL.h"

#include <charconv>
#include <cmath>

#include "protocol/Contract.h"
#include "protocol/PrintableText.h"

namespace protocol {

namespace {

constexpr std::string_view kScheme = kCommandScheme;
constexpr std::string_view kSeparator = "://";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Shifts A to Z only, so the result doesn't depend on the locale, as tolower's would.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Digits with an optional sign and decimal point: never an exponent, "inf",
// "nan" or hexadecimal, which std::from_chars would otherwise take.
bool isPlainDecimal(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  std::size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  }
  // Digits on both sides of the point count together: "5." and ".5" pass, while "." and "-" have
  // none and fail. In "1e3" the scan stops at the e, short of the end, so that fails too.
  return digits > 0 && i == text.size();
}

ParsedCommand failure(std::string error) {
  return {std::nullopt, std::move(error)};
}

ParsedCommand seek(std::string_view number) {
  if (number.empty()) return failure("seek needs a position, as in seek?0.500000");
  if (!isPlainDecimal(number)) {
    return failure("seek position " + printableText(number) + " is no decimal number");
  }
  if (number.front() == '+') number.remove_prefix(1);  // from_chars takes no plus sign
  double fraction = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fraction,
                                            std::chars_format::fixed);
  // A sign or a large number gets past isPlainDecimal, so the range is enforced here: "1.5" and
  // "-0.5" are refused. "-0.0" passes, as it does not compare below zero.
  if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(fraction) ||
      fraction < 0.0 || fraction > 1.0) {
    return failure("seek position " + printableText(number) + " is outside 0 to 1");
  }
  return {Command{CommandKind::Seek, fraction + 0.0}, {}};  // + 0.0 turns -0 into 0
}

}  // namespace

std::optional<std::string_view> commandURLRest(std::string_view url) {
  const std::size_t separator = url.find(kSeparator);
  if (separator == std::string_view::npos ||
      !equalsIgnoringASCIICase(url.substr(0, separator), kScheme)) {
    return std::nullopt;
  }
  // The result is a view into the caller's text and is valid only as long as that text is.
  return url.substr(separator + kSeparator.size());
}

ParsedCommand parseCommandURL(std::string_view url) {
  if (url.size() > kMaxCommandURLLength) {
    return failure("command URL of " + std::to_string(url.size()) + " bytes is too long");
  }
  const auto afterScheme = commandURLRest(url);
  if (!afterScheme) return failure(printableText(url) + " is no vesk:// URL");
  const std::string_view rest = *afterScheme;
  // "seek?0.25" splits into "seek" and "0.25". Without a separator, find gives npos and substr
  // takes the whole rest as the word.
  const std::size_t question = rest.find(kSeekSeparator);
  const std::string_view word = rest.substr(0, question);
  const bool hasQuery = question != std::string_view::npos;
  const std::string_view query = hasQuery ? rest.substr(question + 1) : std::string_view();

  if (word == kSeekCommand) {
    if (!hasQuery) return failure("seek needs a position, as in seek?0.500000");
    return seek(query);
  }
  std::optional<CommandKind> kind;
  if (word == kPreviousCommand) kind = CommandKind::Previous;
  if (word == kTogglePlayCommand) kind = CommandKind::TogglePlay;
  if (word == kNextCommand) kind = CommandKind::Next;
  if (!kind) return failure("unknown command " + printableText(word) + " in " + printableText(url));
  // An empty query counts as well: "next?" is refused although nothing follows the question mark.
  if (hasQuery) return failure(std::string(word) + " takes no argument: " + printableText(url));
  return {Command{*kind}, {}};
}

}  // namespace protocol
