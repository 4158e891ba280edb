/*
 * Holds text as one string plus a list of runs, each a length with its attributes, and measures
 * and draws it on a single line. The run lengths add up to the text's length, and walks over the
 * runs turn lengths into positions by summing them. Drawing goes through a list of measured
 * pieces, built on first use and kept. The mutable methods therefore call textChanged() before
 * they alter the text or its runs.
 */
#include "platform/appkit/AttributedString.h"

#include <algorithm>

#include "platform/appkit/Appearance.h"
#include "platform/appkit/GraphicsContext.h"

namespace appkit {

namespace {
const Font& defaultFont() {
  static const Font font = Font::systemFontOfSize(12.0);
  return font;
}

const Font& fontOf(const TextAttributes& attributes) {
  return attributes.font ? *attributes.font : defaultFont();
}
}  // namespace

AttributedString::AttributedString(const std::string& string, TextAttributes attributes)
    : AttributedString(QString::fromStdString(string), std::move(attributes)) {}

AttributedString::AttributedString(const QString& string, TextAttributes attributes)
    : text_(string) {
  // Empty text gets no run and its attributes are dropped, so a zero-length run is not made here.
  if (!text_.isEmpty()) runs_.push_back(Run{length(), std::move(attributes)});
}

// Takes each run's length off the index until it falls inside one. With runs of 3 and 5
// characters, index 4 becomes 1 in the second run. An index at or past the end gives default
// attributes.
TextAttributes AttributedString::attributesAtIndex(std::size_t index) const {
  for (const Run& run : runs_) {
    if (index < run.length) return run.attributes;
    index -= run.length;
  }
  return {};
}

foundation::Size AttributedString::size() const {
  foundation::Size size;
  std::size_t start = 0;
  for (const Run& run : runs_) {
    const Font& font = fontOf(run.attributes);
    const QString part =
        text_.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(run.length));
    size.width += font.widthOfString(part);
    size.height = std::max(size.height, font.lineHeight());
    start += run.length;
  }
  return size;
}

double AttributedString::ascender() const {
  double ascender = 0.0;
  for (const Run& run : runs_) ascender = std::max(ascender, fontOf(run.attributes).ascender());
  return ascender;
}

std::shared_ptr<MutableAttributedString> AttributedString::mutableCopy() const {
  return std::make_shared<MutableAttributedString>(*this);
}

std::shared_ptr<AttributedString> AttributedString::copy() const {
  return std::make_shared<AttributedString>(*this);
}

namespace {
// Runs longer than this are cut into pieces after a space, so that a line
// hundreds of thousands of points wide (a 64 KiB title) costs only the part
// that shows. Shorter runs are one piece, drawn exactly as measured.
constexpr qsizetype kLongRun = 2048;
constexpr qsizetype kPieceLength = 256;
}  // namespace

// Each piece stores its offset from the line's start, which is the sum of the widths before it. A
// piece stays within one run, so one font measures and draws it.
const std::vector<AttributedString::Piece>& AttributedString::pieces() const {
  if (pieces_) return *pieces_;
  auto pieces = std::make_shared<std::vector<Piece>>();
  double x = 0.0;
  qsizetype start = 0;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    const Font& font = fontOf(runs_[r].attributes);
    const qsizetype end = start + static_cast<qsizetype>(runs_[r].length);
    // A run of 3000 characters is cut in steps of 256; each cut then moves on to just after a
    // space, or stops at 1024 characters if none comes. A run of up to 2048 has its end as the
    // first stop, so the search below does not start.
    const qsizetype step = runs_[r].length > kLongRun ? kPieceLength : end - start;
    for (qsizetype at = start; at < end;) {
      qsizetype stop = std::min(end, at + step);
      while (stop < end && text_[stop - 1] != QLatin1Char(' ') && stop - at < 4 * step) ++stop;
      const double width = font.widthOfString(text_.mid(at, stop - at));
      pieces->push_back(Piece{r, at, stop - at, x, width});
      x += width;
      at = stop;
    }
    start = end;
  }
  pieces_ = std::move(pieces);
  return *pieces_;
}

void AttributedString::drawAtPoint(foundation::Point point,
                                   std::optional<foundation::Rect> visible) const {
  auto* context = GraphicsContext::currentContext();
  if (!context || runs_.empty()) return;
  const double ascent = ascender();
  // The line's height without measuring its width, which a long line makes dear.
  double height = 0.0;
  for (const Run& run : runs_) height = std::max(height, fontOf(run.attributes).lineHeight());
  // The tallest ascender and line height among the runs give all of them one baseline. With an
  // ascent of 10 and a height of 14, it lies at y + 10 in a flipped context and at y + 4
  // otherwise.
  const double descent = height - ascent;
  // The baseline lies one ascender below the line's top.
  const double baselineY = context->isFlipped() ? point.y + ascent : point.y + descent;
  const Color defaultColor = Appearance::currentAppearance()->labelColor();
  for (const Piece& piece : pieces()) {
    const double x = point.x + piece.x;
    // Only the horizontal extent is tested, and a piece that just touches the edge is still drawn.
    // Without a visible rectangle every piece is drawn.
    if (visible && (x + piece.width < visible->minX() || x > visible->maxX())) continue;
    const TextAttributes& attributes = runs_[piece.run].attributes;
    context->drawString(text_.mid(piece.start, piece.length), {x, baselineY}, fontOf(attributes),
                        attributes.foregroundColor.value_or(defaultColor));
  }
}

void MutableAttributedString::MutableString::appendString(const std::string& string) {
  owner_->appendCharacters(QString::fromStdString(string));
}

// The new characters take on the last run's attributes, or default ones when there is no run yet.
void MutableAttributedString::appendCharacters(const QString& characters) {
  if (characters.isEmpty()) return;
  textChanged();
  text_ += characters;
  const auto added = static_cast<std::size_t>(characters.size());
  if (runs_.empty()) {
    runs_.push_back(Run{added, {}});
  } else {
    runs_.back().length += added;
  }
}

void MutableAttributedString::appendAttributedString(const AttributedString& other) {
  textChanged();
  text_ += other.characters();
  for (const Run& run : other.runs()) {
    // Joins a run to its equal neighbour, so that appending many equally styled strings doesn't
    // lengthen the run list.
    if (!runs_.empty() && runs_.back().attributes == run.attributes) {
      runs_.back().length += run.length;
    } else {
      runs_.push_back(run);
    }
  }
}

}  // namespace appkit
