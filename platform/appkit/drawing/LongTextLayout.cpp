#include "platform/appkit/drawing/LongTextLayout.h"

#include <algorithm>

#include <QTextBoundaryFinder>

#include "platform/appkit/drawing/LongText.h"

namespace appkit {

namespace {

// A piece ends only where the text around it says so, never at a count of
// characters from the line's start, so that the same words cut the same way
// wherever they stand: "V, a space, V" then reuses the pieces of V. A long
// word (or a script written without spaces) may be cut inside once this long,
// and must be cut when it reaches the longest length.
constexpr qsizetype kMinCutInsideWord = 64;
constexpr qsizetype kMaxPieceLength = 512;
// A sequence that never allows a cut (a chain of joiners, a letter under
// endless marks) would otherwise be shaped whole, however long. Inside a long
// word it is cut at a grapheme boundary as a word is, and anywhere between
// code points once it is longer than any real grapheme would be.
constexpr qsizetype kLongestGrapheme = 128;
// A word is cut inside by its letters, but the same two letters over and over
// (a run of one emoji) may never say so: such a piece, drawn whole each frame
// as it scrolls, must not be many times wider than what shows.
constexpr qsizetype kLongestWordPiece = 128;

std::uint64_t shapedCount = 0;

// Whether a piece may end before text[i]: never inside a surrogate pair,
// before a combining mark or after a joiner, which would change the glyphs.
bool mayBreakBefore(QStringView text, qsizetype i) {
  if (i <= 0 || i >= text.size()) return true;
  const QChar c = text[i];
  const QChar before = text[i - 1];
  // Nothing below U+0300 combines: most text never asks the tables.
  const bool mark = c.unicode() >= 0x300 && c.isMark();
  return !c.isLowSurrogate() && !mark && before != QChar(0x200D) && c != QChar(0x200D);
}

// Whether a grapheme (a user-perceived character) ends before text[i],
// which mayBreakBefore may deny: after a joiner that joins no emoji. Asked
// only inside long words, so a little context is enough.
bool isGraphemeBoundary(QStringView text, qsizetype i) {
  if (text[i - 1] != QChar(0x200D)) return false;  // marks, pairs and joiners go with theirs
  const qsizetype from = std::max<qsizetype>(0, i - 32);
  const qsizetype to = std::min(text.size(), i + 4);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(from, to - from));
  finder.setPosition(i - from);
  return finder.isAtBoundary();
}

// The code point at text[i] and the units it takes.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype i) {
  if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
    return {QChar::surrogateToUcs4(text[i], text[i + 1]), 2};
  }
  return {text[i].unicode(), 1};
}

// The direction class, without a table lookup for the ASCII letters,
// digits and punctuation that most titles are made of.
QChar::Direction directionOf(char32_t code) {
  if (code < 0x80) {
    if ((code | 0x20) >= 'a' && (code | 0x20) <= 'z') return QChar::DirL;
    if (code >= '0' && code <= '9') return QChar::DirEN;
    return QChar::DirON;  // neutral here, whichever neutral class it is
  }
  return QChar::direction(code);
}

// The line's own direction, as Qt's text engine takes it when it shapes the
// whole line: that of its first letter of either direction.
bool firstLetterIsRightToLeft(QStringView text) {
  for (qsizetype i = 0; i < text.size();) {
    const auto [code, units] = codePointAt(text, i);
    switch (directionOf(code)) {
      case QChar::DirL:
        return false;
      case QChar::DirR:
      case QChar::DirAL:
        return true;
      default:
        i += units;
    }
  }
  return false;
}

}  // namespace

LongTextLayout::LongTextLayout(const QString& text, const Font& font, const LongTextLayout* prefix)
    : text_(text), font_(font) {
  line_ = firstLetterIsRightToLeft(text_) ? Direction::RightToLeft : Direction::LeftToRight;
  Scan start;
  start.lastStrong = start.before = line_;
  if (prefix && prefix->line_ == line_ && prefix->text_.size() <= text_.size() &&
      QStringView(text_).startsWith(prefix->text_)) {
    start = prefix->clean_;
    runs_.assign(prefix->runs_.begin(),
                 prefix->runs_.begin() + static_cast<std::ptrdiff_t>(start.runs));
    logical_.assign(prefix->logical_.begin(),
                    prefix->logical_.begin() + static_cast<std::ptrdiff_t>(start.pieces));
  }
  scan(start);

  // Runs stand left to right in a left-to-right line and right to left in
  // the other; a right-to-left run reads from its right end.
  visual_.reserve(logical_.size());
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const std::size_t k = line_ == Direction::RightToLeft ? runs_.size() - 1 - r : r;
    const auto first = logical_.begin() + static_cast<std::ptrdiff_t>(runs_[k].firstPiece);
    const auto last = k + 1 < runs_.size()
                          ? logical_.begin() + static_cast<std::ptrdiff_t>(runs_[k + 1].firstPiece)
                          : logical_.end();
    if (runs_[k].direction == Direction::RightToLeft) {
      visual_.insert(visual_.end(), std::make_reverse_iterator(last),
                     std::make_reverse_iterator(first));
    } else {
      visual_.insert(visual_.end(), first, last);
    }
  }

  lefts_.push_back(0.0);
  while (shapedLength_ < kEagerShapedLength && shapeNext()) {
  }
  width_ = lefts_.back();
  const qsizetype unshaped = text_.size() - shapedLength_;
  if (unshaped > 0 && shapedLength_ > 0) {
    width_ += static_cast<double>(unshaped) * lefts_.back() / static_cast<double>(shapedLength_);
  }
}

// One pass over the characters from state.next on: each is given its
// direction, runs end where the direction changes, and pieces are cut
// inside each run as the characters come.
void LongTextLayout::scan(Scan state) {
  const qsizetype n = text_.size();
  saveClean(state);
  while (state.next < n) {
    const qsizetype i = state.next;
    const auto [code, units] = codePointAt(text_, i);
    Direction direction = Direction::Neutral;
    switch (directionOf(code)) {
      case QChar::DirL:
        direction = state.lastStrong = Direction::LeftToRight;
        break;
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
        direction = state.lastStrong = Direction::RightToLeft;
        break;
      case QChar::DirEN:
        // A number goes with the letters before it; among right-to-left
        // letters it still reads left to right, which its piece's own
        // shaping sees to.
        direction = state.lastStrong;
        break;
      case QChar::DirNSM:
        direction = state.previous;
        break;
      default:
        break;
    }
    state.previous = direction;
    if (direction == Direction::Neutral) {
      // Which run these belong to is known at the next letter; cut on as if
      // in the current run, and go back if they start one of their own.
      if (state.neutralsFrom < 0) {
        // Before the first of them, nothing waits: a clean state.
        saveClean(state);
        state.neutralsFrom = i;
        state.atNeutrals = state.cutter;
        state.piecesAtNeutrals = logical_.size();
      }
      if (!state.runOpen) openRun(state, i, line_);
      for (qsizetype u = 0; u < units; ++u) {
        if (i + u > state.run.start) step(state.cutter, i + u);
      }
      state.next = i + units;
      continue;
    }
    if (state.neutralsFrom >= 0) {
      const Direction taken = state.before == direction ? direction : line_;
      if (taken != state.run.direction) retakeNeutrals(state, taken, i);
      state.neutralsFrom = -1;
    }
    if (!state.runOpen) {
      openRun(state, i, direction);
    } else if (direction != state.run.direction) {
      closeRun(state, i);
      openRun(state, i, direction);
    }
    for (qsizetype u = 0; u < units; ++u) {
      if (i + u > state.run.start) step(state.cutter, i + u);
    }
    state.before = direction;
    state.next = i + units;
  }
  if (state.neutralsFrom < 0) saveClean(state);
  // Neutrals at the line's end take the line's direction.
  if (state.neutralsFrom >= 0 && state.run.direction != line_) retakeNeutrals(state, line_, n);
  if (state.runOpen) closeRun(state, n);
}

// The neutrals scanned since state.neutralsFrom, up to `end`, go to a run of
// `taken` after all: their pieces are cut again in that run.
void LongTextLayout::retakeNeutrals(Scan& state, Direction taken, qsizetype end) {
  const qsizetype from = state.neutralsFrom;
  state.cutter = state.atNeutrals;
  logical_.resize(state.piecesAtNeutrals);
  if (from > state.run.start) {
    closeRun(state, from);
    openRun(state, from, taken);
  } else {
    state.run.direction = taken;  // the run is these neutrals so far
  }
  for (qsizetype k = from + 1; k < end; ++k) step(state.cutter, k);
}

// The cut before `boundary` inside a run: a piece ends only where the text
// around it says so (see kMinCutInsideWord).
void LongTextLayout::step(Cutter& cutter, qsizetype boundary) {
  constexpr quint32 kSeed = 2166136261u;  // FNV-1a
  const QChar before = text_[boundary - 1];
  cutter.word = (cutter.word ^ before.unicode()) * 16777619u;
  if (before == QChar(' ')) cutter.pieceHasSpace = true;
  const QChar next = text_[boundary];
  const qsizetype length = boundary - cutter.pieceStart;
  bool cut = false;
  if (!mayBreakBefore(text_, boundary)) {
    cut = !next.isLowSurrogate() &&
          (length >= kLongestGrapheme || (length >= kMinCutInsideWord && !cutter.pieceHasSpace &&
                                          isGraphemeBoundary(text_, boundary)));
  } else {
    if (before == QChar(' ') && next != QChar(' ')) {
      // About one word in eight ends a piece, chosen by the word itself.
      cut = (cutter.word >> 7) % 8 == 0;
      cutter.word = kSeed;
    } else if (before != QChar(' ') && next != QChar(' ') && !cutter.pieceHasSpace &&
               length >= kMinCutInsideWord) {
      cut = ((before.unicode() * 31u + next.unicode()) * 2654435761u >> 16) % 32 == 0;
    }
    cut =
        cut || length >= kMaxPieceLength || (!cutter.pieceHasSpace && length >= kLongestWordPiece);
  }
  if (cut) {
    logical_.push_back({cutter.pieceStart, boundary - cutter.pieceStart, false});
    cutter.pieceStart = boundary;
    cutter.pieceHasSpace = false;
  }
}

void LongTextLayout::saveClean(const Scan& state) {
  clean_ = state;
  clean_.runs = runs_.size();
  clean_.pieces = logical_.size();
}

void LongTextLayout::openRun(Scan& state, qsizetype start, Direction direction) {
  state.run = {start, direction, logical_.size()};
  state.runOpen = true;
  state.cutter = Cutter{start};
}

void LongTextLayout::closeRun(Scan& state, qsizetype end) {
  if (end > state.cutter.pieceStart) {
    logical_.push_back({state.cutter.pieceStart, end - state.cutter.pieceStart, false});
  }
  const bool rightToLeft = state.run.direction == Direction::RightToLeft;
  for (std::size_t k = state.run.firstPiece; k < logical_.size(); ++k) {
    logical_[k].rightToLeft = rightToLeft;
  }
  runs_.push_back(state.run);
  state.runOpen = false;
}

std::pair<std::size_t, std::size_t> LongTextLayout::piecesBetween(double from, double to) {
  while (lefts_.back() <= to && shapeNext()) {
  }
  // The first piece whose right edge reaches `from`, up to the first that
  // begins past `to`.
  const auto first = std::upper_bound(lefts_.begin() + 1, lefts_.end(), from) - 1;
  const auto last = std::upper_bound(first, lefts_.end() - 1, to);
  return {static_cast<std::size_t>(first - lefts_.begin()),
          static_cast<std::size_t>(last - lefts_.begin())};
}

bool LongTextLayout::shapeNext() {
  const std::size_t next = lefts_.size() - 1;
  if (next >= visual_.size()) return false;
  const Piece& piece = visual_[next];
  ++shapedCount;
  lefts_.push_back(lefts_.back() +
                   font_.widthOfWord(QStringView(text_).mid(piece.start, piece.length).toString()));
  shapedLength_ += piece.length;
  return true;
}

std::uint64_t LongTextLayout::piecesShaped() {
  return shapedCount;
}

}  // namespace appkit
