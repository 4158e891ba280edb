// What a screen reader is told of the seek slider's knob: the time there
// and the track's length in the player's own form, reckoned from the times
// it wrote.
#include <gtest/gtest.h>

#include <optional>

#include "widget/KnobTime.h"

namespace widget_test {
namespace {

using widget::KnobTime;
using widget::knobTimeAt;

TEST(KnobTimeTest, TheTimeAtTheKnobAndTheLengthInThePlayersForm) {
  const std::optional<std::string> none;
  const struct {
    double fraction;
    std::optional<std::string> elapsed;
    std::optional<std::string> remaining;
    const char* words;
    std::optional<long long> length;
  } cases[] = {
      {0.5, "1:00", "-3:00", "2:00 of 4:00", 240},
      {0.35, "1:23", "-2:37", "1:24 of 4:00", 240},
      {0.0, "1:00", "-3:00", "0:00 of 4:00", 240},
      {1.0, "1:00", "-3:00", "4:00 of 4:00", 240},
      {7.0, "1:00", "-3:00", "4:00 of 4:00", 240},  // past the end reads as the end
      {0.25, "0:10", "3:50", "1:00 of 4:00", 240},  // remaining written without its sign
      {0.5, "0:59:00", "-1:01:00", "1:00:00 of 2:00:00", 7200},
      {0.1, "12:00", "-1:48:00", "12:00 of 2:00:00", 7200},  // hours in one of the two
      {0.5, "0:00", "-0:00", "0:00 of 0:00", 0},
      // No length: the player's elapsed text alone, as it wrote it.
      {0.5, "1:00", none, "1:00", std::nullopt},
      {0.5, "live", "-3:00", "live", std::nullopt},
      {0.5, "1:00", "soon", "1:00", std::nullopt},
      {0.5, "1:0", "-3:00", "1:0", std::nullopt},  // not the player's forms
      {0.5, "1:60", "-3:00", "1:60", std::nullopt},
      {0.5, "-1:00", "-3:00", "-1:00", std::nullopt},  // no sign on the elapsed time
      {0.5, "1:00", "--3:00", "1:00", std::nullopt},
      {0.5, "1:00 ", "-3:00", "1:00 ", std::nullopt},
      {0.5, "1:00:00:00", "-3:00", "1:00:00:00", std::nullopt},
      {0.5, "1.00", "-3.00", "1.00", std::nullopt},
      {0.5, none, "-3:00", "", std::nullopt},
      {0.5, none, none, "", std::nullopt},
  };
  for (const auto& c : cases) {
    const KnobTime time = knobTimeAt(c.fraction, c.elapsed, c.remaining);
    const std::string label = c.elapsed.value_or("(none)") + " " + c.remaining.value_or("(none)") +
                              " at " + std::to_string(c.fraction);
    EXPECT_EQ(time.words, c.words) << label;
    EXPECT_EQ(time.lengthSeconds, c.length) << label;
  }
}

TEST(KnobTimeTest, AHugeElapsedTextIsCutAsItsTooltipWouldBe) {
  const KnobTime time = knobTimeAt(0.5, std::string(1 << 20, '9'), std::nullopt);
  EXPECT_EQ(time.words, std::string(1000, '9') + "\u2026");
}

}  // namespace
}  // namespace widget_test
