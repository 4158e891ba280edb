// The contract's header against the tables of docs/protocol.md, the page a
// player's author reads: a name or cap changed on one side only fails here.

#include "protocol/Contract.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// Strips spaces and tabs from both ends. Text made only of blanks returns early, because substr
// would throw when given npos as its start. For "  ab " the first kept index is 2 and the last 3,
// which gives a length of 2.
std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A cell's text without the backticks and quotes that dress a name.
std::string bare(std::string cell) {
  std::string out;
  for (const char c : cell) {
    if (c != '`' && c != '"') out += c;
  }
  return out;
}

// The rows under the header whose first cell is `firstHeading`, in every
// table of the page that has it.
std::vector<Row> table(const std::string& firstHeading) {
  // The page is looked up from the root of the source tree, named by the environment, or else from
  // the working directory.
  const char* source = std::getenv("VESK_SOURCE_DIR");
  std::ifstream page(std::string(source ? source : ".") + "/docs/protocol.md");
  EXPECT_TRUE(page) << "docs/protocol.md";
  std::vector<Row> rows;
  // Between tables 0; in the wanted table 1; in another one 2.
  int place = 0;
  std::string line;
  while (std::getline(page, line)) {
    // Any line that does not begin with a bar ends the current table, so two tables need at least
    // one such line between them.
    if (line.empty() || line.front() != '|') {
      place = 0;
      continue;
    }
    Row cells;
    // A cell is the text between two bars, starting after the leading one: "| a | b |" gives "a"
    // and "b". Whatever follows the last bar is dropped, so each row needs its closing bar.
    for (std::size_t start = 1, bar; (bar = line.find('|', start)) != std::string::npos;
         start = bar + 1) {
      cells.push_back(trimmed(line.substr(start, bar - start)));
    }
    // The separator row under a header would otherwise be taken for data. It is recognised by a
    // first cell that begins with three dashes.
    if (cells.empty() || cells[0].starts_with("---")) continue;
    if (place == 0) {
      // The first row of a table is its header, and the whole cell must match. Asking for "key"
      // therefore does not pick up the table headed "bridge key".
      place = cells[0] == firstHeading ? 1 : 2;
    } else if (place == 1) {
      rows.push_back(cells);
    }
  }
  // Without this check, a renamed heading would show up only as missing entries in the comparisons
  // of the callers.
  EXPECT_FALSE(rows.empty()) << "no table headed " << firstHeading;
  return rows;
}

// Both sides become sets, so the order of the rows does not matter, but a name found on one side
// only fails.
TEST(Contract, NamesTheFilesOfTheProtocolPage) {
  std::set<std::string> documented;
  for (const Row& row : table("file")) documented.insert(bare(row.at(0)));
  EXPECT_EQ(documented, std::set<std::string>(protocol::kContainerFileNames.begin(),
                                              protocol::kContainerFileNames.end()));
}

TEST(Contract, NamesTheStateKeysWithTheirTypes) {
  const std::map<std::string, protocol::StateValueType> types = {
      {"string", protocol::StateValueType::String},
      {"number", protocol::StateValueType::Number},
      {"boolean", protocol::StateValueType::Boolean}};
  std::map<std::string, protocol::StateValueType> documented;
  for (const Row& row : table("key")) {
    // The page must use one of the three type words exactly. Stopping here names the odd word,
    // where the lookup on the next line would throw.
    ASSERT_TRUE(types.count(row.at(1))) << row.at(1);
    documented[bare(row.at(0))] = types.at(row.at(1));
  }
  std::map<std::string, protocol::StateValueType> contract;
  for (const auto& key : protocol::kStateKeys) contract[std::string(key.name)] = key.type;
  EXPECT_EQ(documented, contract);
}

TEST(Contract, NamesTheCommandWordsOfTheURLs) {
  std::set<std::string> documented;
  for (const Row& row : table("URL")) {
    const std::string url = bare(row.at(0));
    ASSERT_TRUE(url.starts_with(protocol::kCommandURLPrefix)) << url;
    std::string text = url.substr(std::string(protocol::kCommandURLPrefix).size());
    // Only the seek command may be documented with an argument. The word before the separator is
    // checked, then the argument is cut off, so that the bare word is left for the set.
    if (const auto query = text.find(protocol::kSeekSeparator); query != std::string::npos) {
      EXPECT_EQ(text.substr(0, query), protocol::kSeekCommand) << url;
      text.resize(query);
    }
    documented.insert(text);
  }
  EXPECT_EQ(documented,
            std::set<std::string>(protocol::kCommandWords.begin(), protocol::kCommandWords.end()));
  // The scheme and the prefix are separate constants, and this keeps them in step.
  EXPECT_EQ(std::string(protocol::kCommandURLPrefix),
            std::string(protocol::kCommandScheme) + "://");
}

TEST(Contract, NamesTheBridgesOwnKeysAndCommands) {
  std::set<std::string> keys;
  for (const Row& row : table("bridge key")) keys.insert(bare(row.at(0)));
  EXPECT_EQ(keys, std::set<std::string>(protocol::kBridgeStateKeys.begin(),
                                        protocol::kBridgeStateKeys.end()));
  std::set<std::string> words;
  for (const Row& row : table("bridge URL")) {
    const std::string url = bare(row.at(0));
    ASSERT_TRUE(url.starts_with(protocol::kCommandURLPrefix)) << url;
    const std::string text = url.substr(std::string(protocol::kCommandURLPrefix).size());
    // Without a question mark, find returns npos and substr keeps the whole text. With one,
    // "choosePlayer?id=mpv" becomes "choosePlayer".
    words.insert(text.substr(0, text.find('?')));
  }
  EXPECT_EQ(words, std::set<std::string>(protocol::kBridgeCommandWords.begin(),
                                         protocol::kBridgeCommandWords.end()));
}

TEST(Contract, HoldsTheCapsOfThePage) {
  std::map<std::string, long long> documented;
  // stoll stops at the first character that is no digit: "4096 bytes" reads as 4096, but "4,096"
  // as 4. The numbers on the page must therefore be written without separators. The first cell is
  // compared as it stands, so it must carry no backticks.
  for (const Row& row : table("limit")) documented[row.at(0)] = std::stoll(row.at(1));
  const std::map<std::string, long long> contract = {
      {"state record", static_cast<long long>(protocol::kMaxStateFileLength)},
      {"artwork file", static_cast<long long>(protocol::kMaxArtworkFileLength)},
      {"artwork pixels", protocol::kMaxArtworkPixels},
      {"JPEG scans", static_cast<long long>(protocol::kMaxArtworkJPEGScans)},
      {"artwork's long side", protocol::kArtworkLongestSide},
  };
  EXPECT_EQ(documented, contract);
}

}  // namespace
