/*
 * Pins down which texts the JSON decoder accepts and how a decoded Dictionary answers typed reads.
 * The decoder tests feed tables of raw text through decode and look only at whether a value came
 * back, while the Dictionary tests decode a known object and then query or filter it. Together
 * they fix the contract that bad text gives no value and a read of the wrong type gives a neutral
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/foundation/JSONSerialization.h"

using foundation::Data;
using foundation::Dictionary;
using foundation::JSONSerialization;
using namespace std::string_literals;

namespace {

// Takes a std::string so that text with a NUL inside arrives at its full length.
std::optional<foundation::JSONTopLevel> decode(const std::string& text) {
  return JSONSerialization::JSONObjectWithData(Data(text));
}

// Lone scalars such as 3 or null are valid JSON but are refused at the top level. The other
// refused rows are blank or cut short, carry a second value, use single quotes or a trailing
// comma, or start with bytes that UTF-8 does not allow.
TEST(JSONSerialization, AcceptsOnlyAnObjectOrAnArrayAtTheTop) {
  struct Case {
    const char* text;
    bool decodes;
  } cases[] = {
      {"{}", true},
      {"[]", true},
      {" {\"a\": 1} \n", true},
      {"", false},
      {"   ", false},
      {"{\"title\": \"x\"", false},
      {"\"text\"", false},
      {"3", false},
      {"true", false},
      {"null", false},
      {"{} {}", false},
      {"{'a': 1}", false},
      {"{\"a\": 1,}", false},
      {"\xff\xfe{}", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.text).has_value(), c.decodes) << "input: " << c.text;
  }
  // The result is a variant, so this also checks that an object arrives as a Dictionary and not as
  // the array alternative.
  EXPECT_TRUE(std::holds_alternative<Dictionary>(*decode("{}")));
}

// RFC 8259: inside a string a control character (U+0000 to U+001F) must be
// escaped; outside strings only space, tab, line feed and return may stand.
TEST(JSONSerialization, RefusesRawControlCharactersInsideStrings) {
  // The text is a std::string, and rows with a NUL carry the s suffix, because a plain literal
  // would end at the NUL: the row with a NUL after the value would shrink to a valid object and
  // decode.
  struct Case {
    std::string text;
    bool decodes;
  } cases[] = {
      {"{\"title\": \"a\0b\"}"s, false},
      {"{\"title\": \"a\nb\"}", false},
      {"{\"title\": \"a\rb\"}", false},
      {"{\"title\": \"a\tb\"}", false},
      {"{\"title\": \"\x01\"}", false},
      {"{\"title\": \"\x1f\"}", false},
      {"{\"a\nb\": 1}", false},                           // in a key
      {"{\"title\": \"x\\\"\n\"}", false},                // after an escaped quote
      {"[\"ok\", \"\x1b[31m\"]", false},                  // in an array
      {"{\"title\": 1}\0"s, false},                       // a NUL after the value
      {"{\"title\":\x0c\"x\"}", false},                   // form feed is no JSON whitespace
      {"{\"title\": \"a\\nb\\t\\u0000\\u001f\"}", true},  // escaped, as it must be
      {"{\"title\": \"a\x7f\\\\\"}", true},  // DEL is allowed; an escaped backslash ends
      {"{\n\t\"title\":\r\n \"x\"}", true},  // whitespace between tokens
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.text).has_value(), c.decodes) << "input: " << testing::PrintToString(c.text);
  }
}

TEST(Dictionary, TypedReadsGiveNoneZeroOrFalseForAbsentOrOtherTypes) {
  const auto decoded = decode(R"({"title": "Intro", "ratio": 1, "half": 0.25,
      "playing": false, "on": true, "count": 2, "text": "0.5", "nothing": null})");
  ASSERT_TRUE(decoded);
  // A reference into the decoded value, which must stay alive while it is used.
  const Dictionary& values = std::get<Dictionary>(*decoded);

  EXPECT_EQ(values.stringForKey("title"), "Intro");
  EXPECT_EQ(values.stringForKey("ratio"), std::nullopt);
  EXPECT_EQ(values.stringForKey("absent"), std::nullopt);

  EXPECT_EQ(values.floatForKey("ratio"), 1.0f);  // an integer reads as a number
  EXPECT_EQ(values.floatForKey("half"), 0.25f);
  // The string "0.5" is not converted; a number is read only from a number.
  EXPECT_EQ(values.floatForKey("text"), 0.0f);
  EXPECT_EQ(values.floatForKey("absent"), 0.0f);

  EXPECT_FALSE(values.boolForKey("playing"));
  EXPECT_TRUE(values.containsKey("playing"));  // false is present, not absent
  EXPECT_TRUE(values.boolForKey("on"));
  // A number other than zero counts as true, here 2, while a string or null reads as false.
  EXPECT_TRUE(values.boolForKey("count"));
  EXPECT_FALSE(values.boolForKey("title"));
  EXPECT_FALSE(values.boolForKey("nothing"));
  EXPECT_FALSE(values.containsKey("absent"));
}

TEST(Dictionary, FilteredCopyKeepsWhatTheTestAcceptsAndLeavesTheOriginal) {
  const auto decoded = decode(R"({"ratio": 0.5, "elapsed": "1:00", "title": "T"})");
  const Dictionary& values = std::get<Dictionary>(*decoded);
  // The test returns true for entries to keep, so dropping "ratio" leaves two of the three entries
  // in the copy.
  const Dictionary kept = values.filteredCopy(
      [](const std::string& key, const foundation::JSONValue&) { return key != "ratio"; });
  EXPECT_EQ(kept.count(), 2u);
  EXPECT_FALSE(kept.containsKey("ratio"));
  EXPECT_EQ(kept.stringForKey("title"), "T");
  EXPECT_EQ(values.count(), 3u);

  // The test here would accept everything, so the empty result can come only from the absent
  // input: none stays none and does not become an empty dictionary.
  EXPECT_EQ(foundation::filteredDictionary(std::nullopt, [](auto&, auto&) { return true; }),
            std::nullopt);
}

}  // namespace
