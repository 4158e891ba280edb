// The state record's decoding: our strict reader (Qt's QJsonDocument and the
// control-character check) against simdjson's DOM parser, on the poll's
// ~300-byte record, alone and as the whole poll read; and the strictness
// cases of tests/platform/foundation/json_test.cpp checked against simdjson.
// docs/decisions.md records what these figures decided.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "bench/BareSystemCalls.h"
#include "bench/PlayerContainer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "widget/PlayerLink.h"

using bench::BareSystemCalls;
using bench::PlayerContainer;

using widget::decodePlaybackState;
using widget::playbackImageURL;
using widget::playbackStateData;

using namespace std::string_literals;

namespace {

const std::string kRecord = PlayerContainer::record();

// What the widget would need from simdjson: the same Dictionary, built from
// its DOM (the rest of the widget reads Qt's JSON values).
QJsonValue toQt(simdjson::dom::element element);

// Recurses with toQt, one level per nested object or array; the parser's own depth limit bounds
// it. A repeated key keeps its last value, as insert replaces: {"a":1,"a":2} gives a = 2.
QJsonObject toQtObject(simdjson::dom::object object) {
  QJsonObject out;
  for (auto [key, value] : object) {
    // The key is a view into the parser's buffers, which the next parse overwrites; fromUtf8
    // copies it, so the result outlives them.
    out.insert(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), toQt(value));
  }
  return out;
}

QJsonValue toQt(simdjson::dom::element element) {
  using simdjson::dom::element_type;
  // value() throws when the element has another type, so each case asks only for the type just
  // matched.
  switch (element.type()) {
    case element_type::OBJECT:
      return toQtObject(element.get_object().value());
    case element_type::ARRAY: {
      QJsonArray array;
      // Named: a range-for over the result's temporary would outlive it.
      const simdjson::dom::array items = element.get_array().value();
      for (auto item : items) array.append(toQt(item));
      return array;
    }
    case element_type::STRING: {
      const std::string_view text = element.get_string().value();
      return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case element_type::INT64:
      // Every number ends up a double, so integers beyond 2^53 may be rounded: 9007199254740993
      // becomes 9007199254740992.
      return static_cast<double>(element.get_int64().value());
    case element_type::UINT64:
      // simdjson reports this type only for integers too large for int64.
      return static_cast<double>(element.get_uint64().value());
    case element_type::DOUBLE:
      return element.get_double().value();
    case element_type::BOOL:
      return element.get_bool().value();
    case element_type::NULL_VALUE:
      return QJsonValue::Null;
  }
  return {};
}

// Returns nullopt for empty input, for a parse error and for a top level that is no object, such
// as [1]. The caller keeps the parser so that its buffers are reused from call to call; the
// Dictionary holds copies and does not depend on it.
std::optional<foundation::Dictionary> decodeWithSimdjson(simdjson::dom::parser& parser,
                                                         const foundation::Data& data) {
  if (data.length() == 0) return std::nullopt;
  simdjson::dom::element root;
  // By default parse sees to the padding it needs past the end of the input, so the data need not
  // provide any.
  if (parser.parse(data.bytes(), data.length()).get(root) != simdjson::SUCCESS) {
    return std::nullopt;
  }
  simdjson::dom::object object;
  if (root.get_object().get(object) != simdjson::SUCCESS) return std::nullopt;
  return foundation::Dictionary(toQtObject(object));
}

// The strictness cases: text and whether a strict reader takes it.
struct StrictCase {
  std::string text;
  bool decodes;
};
const std::vector<StrictCase>& strictCases() {
  // Texts with a NUL need the s suffix, since a plain literal would end there: {"title": 1}
  // followed by NUL would turn into a valid object and no longer test anything. The last two cases
  // mark the other side of the limit: escaped control characters are allowed, and so is a raw
  // 0x7f, as JSON forbids only those below 0x20.
  static const std::vector<StrictCase> cases = {
      {"{\"title\": \"a\0b\"}"s, false},
      {"{\"title\": \"a\nb\"}", false},
      {"{\"title\": \"a\tb\"}", false},
      {"{\"title\": \"\x1f\"}", false},
      {"{\"a\nb\": 1}", false},
      {"{\"title\": \"x\\\"\n\"}", false},
      {"{\"title\": 1}\0"s, false},
      {"{\"title\":\x0c\"x\"}", false},
      {"{\"a\": 1,}", false},
      {"{'a': 1}", false},
      {"{} {}", false},
      {"\xff\xfe{}", false},
      {"{\"title\": \"a\\nb\\u0000\"}", true},
      {"{\"title\": \"a\x7f\\\\\"}", true},
  };
  return cases;
}

// Prints, once, the cases where simdjson's DOM parser disagrees with a strict reader.
void reportSimdjsonStrictness() {
  simdjson::dom::parser parser;
  int disagreements = 0;
  for (const auto& c : strictCases()) {
    // Its reader takes a top-level array too; the widget's state is an object.
    simdjson::dom::element root;
    const bool decodes = parser.parse(c.text.data(), c.text.size()).get(root) == simdjson::SUCCESS;
    if (decodes != c.decodes) {
      ++disagreements;
      // A case is named by its length alone, as its text may hold raw control bytes; {} {} shows
      // as 5 bytes.
      std::fprintf(stderr, "simdjson %s a case a strict reader %s: %zu bytes\n",
                   decodes ? "takes" : "refuses", c.decodes ? "takes" : "refuses", c.text.size());
    }
  }
  std::fprintf(stderr, "simdjson strictness: %d of %zu cases differ\n", disagreements,
               strictCases().size());
}

void BM_DecodeStrictQt(benchmark::State& state) {
  // Built before the loop, so copying the record is not timed.
  const foundation::Data data(kRecord);
  for (auto _ : state) {
    auto decoded = foundation::JSONSerialization::JSONObjectWithData(data);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetLabel(std::to_string(kRecord.size()) + "-byte record");
}
BENCHMARK(BM_DecodeStrictQt);

// Qt's reader alone, without the control-character check.
void BM_DecodeQtReaderOnly(benchmark::State& state) {
  // The same bytes as in BM_DecodeStrictQt, so the difference between the two is what the strict
  // reader adds around Qt's.
  const QByteArray bytes = QByteArray::fromStdString(kRecord);
  for (auto _ : state) {
    auto document = QJsonDocument::fromJson(bytes);
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_DecodeQtReaderOnly);

void BM_DecodeSimdjsonParseOnly(benchmark::State& state) {
  // The library may call this function several times while settling the iteration count; the
  // static runs the report on the first call only, and before the timed loop.
  static const bool reported = (reportSimdjsonStrictness(), true);
  (void)reported;
  simdjson::dom::parser parser;
  const foundation::Data data(kRecord);
  for (auto _ : state) {
    simdjson::dom::element root;
    // root points into the parser's buffers and is valid only until the next parse, so each pass
    // declares its own.
    auto error = parser.parse(data.bytes(), data.length()).get(root);
    benchmark::DoNotOptimize(error);
    benchmark::DoNotOptimize(root);
  }
}
BENCHMARK(BM_DecodeSimdjsonParseOnly);

void BM_DecodeSimdjsonToDictionary(benchmark::State& state) {
  simdjson::dom::parser parser;
  const foundation::Data data(kRecord);
  for (auto _ : state) {
    // Compared with the parse-only figure, this shows the cost of building Qt's values.
    auto decoded = decodeWithSimdjson(parser, data);
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(BM_DecodeSimdjsonToDictionary);

// The poll's reads as bench/poll_read does them, in a private container.
PlayerContainer& container() {
  static PlayerContainer c(kRecord);
  return c;
}

void BM_PollReadsStrictQt(benchmark::State& state) {
  // Called for its effect: the files and the variable must be in place before the first read.
  container();
  for (auto _ : state) {
    auto values = decodePlaybackState(playbackStateData(false));
    // The URL is worked out again each pass, so that cost is part of the figure here and in the
    // simdjson version.
    auto date =
        foundation::FileManager::defaultManager().modificationDateOfURL(*playbackImageURL());
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(date);
  }
}
BENCHMARK(BM_PollReadsStrictQt);

void BM_PollReadsSimdjson(benchmark::State& state) {
  container();
  simdjson::dom::parser parser;
  for (auto _ : state) {
    const auto data = playbackStateData(false);
    // Only the decoder differs from BM_PollReadsStrictQt. Without data the pass decodes nothing
    // and yields nullopt.
    auto values = data ? decodeWithSimdjson(parser, *data) : std::nullopt;
    auto date =
        foundation::FileManager::defaultManager().modificationDateOfURL(*playbackImageURL());
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(date);
  }
}
BENCHMARK(BM_PollReadsSimdjson);

void BM_PollReadsBareSystemCalls(benchmark::State& state) {
  const std::string statePath = container().statePath();
  const std::string imagePath = container().imagePath();
  BareSystemCalls calls(statePath, imagePath);
  for (auto _ : state) calls.round();
}
BENCHMARK(BM_PollReadsBareSystemCalls);

}  // namespace

// No Qt application object is created; the JSON, string and byte array classes used here work
// without one.
BENCHMARK_MAIN();
