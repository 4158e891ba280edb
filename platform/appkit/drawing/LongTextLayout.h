#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <QString>

#include "platform/appkit/drawing/Font.h"

namespace appkit {

// The layout of one long line (see LongText.h): its pieces in the order they
// stand from left to right, and the exact left edge of each as far as the
// line has been shaped.
//
// The line is cut into direction runs as the bidirectional algorithm's weak
// and neutral rules resolve them for text without explicit marks: the line
// takes the direction of its first letter of either direction, as Qt's text
// engine does for a whole line; right-to-left letters and Arabic digits, and
// European digits after left-to-right letters, give their run its
// direction; neutrals between two of one direction take it, others the
// line's. Runs stand in the line's direction; a right-to-left run places its
// pieces from its right end, each shaped right to left.
class LongTextLayout {
 public:
  struct Piece {
    qsizetype start;
    qsizetype length;
    bool rightToLeft;
  };

  // `prefix`, when given, is the layout of a line (of the same font) that
  // `text` begins with: what its scan had settled is taken over unscanned,
  // so "V and a space" costs no more than a few characters.
  LongTextLayout(const QString& text, const Font& font, const LongTextLayout* prefix = nullptr);

  const QString& text() const { return text_; }
  const Font& font() const { return font_; }
  // Exact for the characters shaped when the layout was made (the first
  // kEagerShapedLength), estimated for the rest from their average advance;
  // it does not change as more is shaped.
  double width() const { return width_; }

  // Shapes up to `to` and answers the pieces [first, last) that reach into
  // [from, to], in points from the line's left end.
  std::pair<std::size_t, std::size_t> piecesBetween(double from, double to);
  const Piece& piece(std::size_t index) const { return visual_[index]; }
  double leftOf(std::size_t index) const { return lefts_[index]; }

  // Pieces shaped by all layouts so far: the work done.
  static std::uint64_t piecesShaped();

 private:
  enum class Direction : quint8 { Neutral, LeftToRight, RightToLeft };
  struct Run {
    qsizetype start;
    Direction direction;
    std::size_t firstPiece;  // in logical_
  };
  // Where a piece is being cut: the piece's start, the hash of the word
  // being read and whether the piece holds a space yet.
  struct Cutter {
    qsizetype pieceStart = 0;
    quint32 word = 2166136261u;
    bool pieceHasSpace = false;
  };
  // Everything a scan carries from one character to the next. A scan in a
  // clean state (no neutrals waiting for the next letter) depends on nothing
  // after it: a longer line with the same characters so far resumes there.
  struct Scan {
    qsizetype next = 0;
    Direction lastStrong = Direction::LeftToRight;
    Direction before = Direction::LeftToRight;  // the last non-neutral, resolved
    Direction previous = Direction::Neutral;    // what a combining mark goes with
    qsizetype neutralsFrom = -1;
    Cutter atNeutrals;  // the cutter and the pieces when those neutrals began
    std::size_t piecesAtNeutrals = 0;
    Run run{0, Direction::Neutral, 0};
    bool runOpen = false;
    Cutter cutter;
    std::size_t runs = 0;    // closed so far
    std::size_t pieces = 0;  // cut so far
  };

  void scan(Scan state);
  void saveClean(const Scan& state);
  void step(Cutter& cutter, qsizetype boundary);
  void openRun(Scan& state, qsizetype start, Direction direction);
  void closeRun(Scan& state, qsizetype end);
  void retakeNeutrals(Scan& state, Direction taken, qsizetype end);
  // Shapes the leftmost piece not shaped yet; false when there is none.
  bool shapeNext();

  QString text_;
  Font font_;
  Direction line_ = Direction::LeftToRight;
  std::vector<Run> runs_;
  Scan clean_;                  // the last clean state of the scan
  std::vector<Piece> logical_;  // run by run, each run's pieces in reading order
  std::vector<Piece> visual_;
  std::vector<double> lefts_;
  qsizetype shapedLength_ = 0;
  double width_ = 0.0;
};

}  // namespace appkit
