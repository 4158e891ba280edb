/*
 * Shapes a short line of text once and keeps the resulting glyph runs, so that drawing it again
 * skips layout. ShapedText::of looks the text and font up in a process-wide cache, lays the line
 * out on a miss and hands back a shared pointer, which stays valid after the cache drops its
 * entry. The kept runs serve both draw and the comparison of two lines.
 */
#include "platform/appkit/drawing/ShapedText.h"

#include <algorithm>
#include <limits>
#include <list>
#include <utility>

#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include "platform/appkit/drawing/LongText.h"

namespace appkit {

namespace {

constexpr std::size_t kKeptLines = 256;
std::uint64_t shapedCount = 0;

struct Key {
  QString text;
  QFont font;
  friend bool operator==(const Key& a, const Key& b) {
    return a.text == b.text && a.font == b.font;
  }
};

size_t qHash(const Key& key, size_t seed = 0) noexcept {
  return qHashMulti(seed, key.text, key.font);
}

// The most recently used lines, newest first.
class KeptLines {
 public:
  std::shared_ptr<const ShapedText> find(const Key& key) {
    const auto found = index_.constFind(key);
    if (found == index_.constEnd()) return nullptr;
    // Splicing moves the list node without invalidating its iterator, so the index needs no
    // update.
    order_.splice(order_.begin(), order_, *found);
    return order_.front().second;
  }
  // The key must not be in the cache already, which of() ensures by calling find first. The 257th
  // line pushes out the least recently used one, whose index entry goes first because its key
  // lives in the list node.
  void keep(const Key& key, std::shared_ptr<const ShapedText> line) {
    order_.emplace_front(key, std::move(line));
    index_.insert(key, order_.begin());
    if (order_.size() > kKeptLines) {
      index_.remove(order_.back().first);
      order_.pop_back();
    }
  }

 private:
  using Entry = std::pair<Key, std::shared_ptr<const ShapedText>>;
  std::list<Entry> order_;
  QHash<Key, std::list<Entry>::iterator> index_;
};

KeptLines& keptLines() {
  static KeptLines lines;
  return lines;
}

// The constructor takes a single line from the layout, so text with explicit separators is left to
// the caller.
bool separatesLines(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
  });
}

// The ink of glyph `index` of `run`, from the line's left end.
QRectF inkOf(const QGlyphRun& run, qsizetype index) {
  const QRawFont font = run.rawFont();
  return font.boundingRect(run.glyphIndexes()[index]).translated(run.positions()[index]);
}

}  // namespace

ShapedText::ShapedText(QString text, const QFont& font) : text_(std::move(text)) {
  QTextLayout layout(text_, font);
  // Kept past the layout, or the glyph runs would be shaped a second time.
  layout.setCacheEnabled(true);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  // As QFontMetricsF and QPainter::drawText lay a line out: in the direction
  // of its first strong letter.
  option.setTextDirection(Qt::LayoutDirectionAuto);
  layout.setTextOption(option);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  // Without a valid line the runs stay empty and draw paints nothing.
  if (!line.isValid()) return;
  advance_ = line.horizontalAdvance();
  ascent_ = line.ascent();
  runs_ = layout.glyphRuns();
  ++shapedCount;
}

// Null means the text is not handled here, and the caller must draw it another way.
std::shared_ptr<const ShapedText> ShapedText::of(const QString& text, const QFont& font) {
  if (isLongText(text) || separatesLines(text)) return nullptr;
  const Key key{text, font};
  auto& lines = keptLines();
  if (auto found = lines.find(key)) return found;
  auto line = std::make_shared<const ShapedText>(text, font);
  lines.keep(key, line);
  return line;
}

std::uint64_t ShapedText::linesShaped() {
  return shapedCount;
}

void ShapedText::draw(QPainter& painter) const {
  // Glyph positions count from the top of the line, so an ascent of 12 is taken off to put the
  // baseline at y 0.
  const QPointF baseline(0.0, -ascent_);
  for (const QGlyphRun& run : runs_) painter.drawGlyphRun(baseline, run);
}

// No value means the glyphs match; 0.0 means the whole line counts as changed, the answer whenever
// the lines cannot be compared glyph by glyph.
std::optional<double> ShapedText::leftmostChangeFrom(const ShapedText& other) const {
  if (runs_.size() > 1 || other.runs_.size() > 1) return 0.0;
  if (runs_.isEmpty() && other.runs_.isEmpty()) return std::nullopt;
  if (runs_.isEmpty() || other.runs_.isEmpty()) return 0.0;
  const QGlyphRun& mine = runs_.front();
  const QGlyphRun& theirs = other.runs_.front();
  if (mine.rawFont() != theirs.rawFont()) return 0.0;
  const auto& glyphs = mine.glyphIndexes();
  const auto& otherGlyphs = theirs.glyphIndexes();
  const auto& places = mine.positions();
  const auto& otherPlaces = theirs.positions();
  qsizetype same = 0;
  while (same < glyphs.size() && same < otherGlyphs.size() && glyphs[same] == otherGlyphs[same] &&
         places[same] == otherPlaces[same]) {
    ++same;
  }
  if (same == glyphs.size() && same == otherGlyphs.size()) return std::nullopt;
  // Every glyph from the first that differs, in both lines, may change ink.
  double left = std::numeric_limits<double>::infinity();
  // The minimum covers all remaining glyphs because a later one's ink may reach further left. At
  // least one glyph remains in one of the lines, so the result is never infinity.
  for (qsizetype i = same; i < glyphs.size(); ++i) left = std::min(left, inkOf(mine, i).left());
  for (qsizetype i = same; i < otherGlyphs.size(); ++i) {
    left = std::min(left, inkOf(theirs, i).left());
  }
  return left;
}

}  // namespace appkit
