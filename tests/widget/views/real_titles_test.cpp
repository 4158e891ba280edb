// Track lines are whatever the player's user has in their library: titles in
// scripts the interface face lacks draw with real glyphs from a fallback face,
// never as boxes.
#include <gtest/gtest.h>

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include "tests/widget/WidgetFixture.h"

namespace widget_test {
namespace {

// The glyph runs a field's font gives the text, as drawing shapes it.
QList<QGlyphRun> shape(const appkit::TextField& field) {
  QTextLayout layout(field.attributedStringValue()->characters(), field.font().qfont());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  return layout.glyphRuns();
}

class RealTitlesTest : public WidgetFixture {};

TEST_F(RealTitlesTest, EveryScriptDrawsWithRealGlyphs) {
  load();
  const struct {
    const char* script;
    const char* text;
  } titles[] = {
      {"Japanese", "夜に駆ける"},
      {"Chinese", "月亮代表我的心"},
      {"Korean", "봄날"},
      {"Arabic", "أغنية الحب"},
      {"Hebrew", "שיר אהבה"},
      {"emoji", "🎵 🎶 🎸"},
      {"mixed", "Gymnopédie No. 1 — 夜 🎹"},
  };
  for (const auto& title : titles) {
    for (const auto& label : {controller->views().titleLabel, controller->views().artistLabel}) {
      SCOPED_TRACE(testing::Message() << title.script << " in " << label->font().fontName());
      label->setStringValue(title.text);
      const auto runs = shape(*label);
      ASSERT_FALSE(runs.isEmpty());
      for (const QGlyphRun& run : runs) {
        for (const quint32 glyph : run.glyphIndexes()) {
          // Glyph 0 is the face's "missing glyph" box.
          EXPECT_NE(glyph, 0u) << "in " << run.rawFont().familyName().toStdString();
        }
      }
      EXPECT_GT(label->intrinsicContentSize().width, 10);
    }
  }
}

// A right-to-left title doubles and measures like any other.
TEST_F(RealTitlesTest, ARightToLeftTitleScrolls) {
  const std::string title = "أغنية طويلة جدا عن الحب والحنين إلى الوطن البعيد";
  writeState(R"({"title": ")" + title + "\"}");
  load();
  advanceTo(0.5);
  EXPECT_EQ(controller->views().titleLabel->stringValue(), title + " " + title);
}

}  // namespace
}  // namespace widget_test
