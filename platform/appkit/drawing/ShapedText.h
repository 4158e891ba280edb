#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>

class QPainter;

namespace appkit {

// One line of text shaped once: its glyph runs and its advance, in the
// QFont's own pixels. Lines are kept by text and font, the most recently used
// few hundred, so measuring a label's text and drawing it shape it once, and
// a text that comes back (a time label's seconds) is not shaped again. The
// colour is the painter's pen, so one shaping serves every look.
//
// Measured and drawn exactly as QFontMetricsF::horizontalAdvance and
// QPainter::drawText (at the painter's automatic direction) would; a line
// holding a line or paragraph separator, which those read differently from a
// text layout, is none, as is a long line (LongText draws those in pieces).
class ShapedText {
 public:
  // Main thread only.
  static std::shared_ptr<const ShapedText> of(const QString& text, const QFont& font);
  // Lines shaped so far in this process: the work done.
  static std::uint64_t linesShaped();

  const QString& text() const { return text_; }
  double advance() const { return advance_; }
  const QList<QGlyphRun>& glyphRuns() const { return runs_; }

  // Draws the line with its baseline's left end at the painter's origin.
  void draw(QPainter& painter) const;

  // Where, from the line's left end, the first ink lies that differs between
  // this line and `other` (glyphs, their places or their font), in the same
  // pixels; none when they draw alike. Only for lines of one run each,
  // else 0.
  std::optional<double> leftmostChangeFrom(const ShapedText& other) const;

  ShapedText(QString text, const QFont& font);

 private:
  QString text_;
  double advance_ = 0.0;
  double ascent_ = 0.0;
  QList<QGlyphRun> runs_;
};

}  // namespace appkit
