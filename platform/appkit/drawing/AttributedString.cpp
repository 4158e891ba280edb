/*
 * Measures, draws and edits styled text kept as one string plus consecutive runs, each a length
 * with its attributes. Measuring and drawing walk the runs with a running offset to cut out each
 * run's characters, so the lengths must keep adding up to the string's size. Both take run widths
 * from the same helper, so the pen moves on by what was measured. The measured size is cached, and
 * both ways of appending drop it.
 */
#include "platform/appkit/drawing/AttributedString.h"

#include <algorithm>

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/drawing/LongText.h"
#include "platform/appkit/drawing/ShapedText.h"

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
  // Empty text gets no run, so the attributes passed with it are lost and characters appended
  // later start with default ones.
  if (!text_.isEmpty()) runs_.push_back(Run{length(), std::move(attributes)});
}

TextAttributes AttributedString::attributesAtIndex(std::size_t index) const {
  // The index is reduced to an offset within each run in turn. With runs of 3 and 2, index 4
  // becomes 1 and falls in the second; index 5 passes both and gets empty attributes.
  for (const Run& run : runs_) {
    if (index < run.length) return run.attributes;
    index -= run.length;
  }
  return {};
}

namespace {

// A short run is measured from the same shaping that draws it.
double widthOfRun(const QString& part, const Font& font) {
  if (isLongText(part)) return longTextWidth(part, font);
  if (const auto shaped = ShapedText::of(part, font.qfont())) {
    // The advance is in the units of the whole-pixel font, and the scale brings it back to points:
    // a 13.5-point face is held at 27 pixels with scale 0.5, so an advance of 54 is 27 points.
    return shaped->advance() * font.qfontScale();
  }
  return font.widthOfString(part);
}

}  // namespace

foundation::Size AttributedString::size() const {
  if (size_) return *size_;
  foundation::Size size;
  std::size_t start = 0;
  for (const Run& run : runs_) {
    const Font& font = fontOf(run.attributes);
    const QString part =
        text_.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(run.length));
    size.width += widthOfRun(part, font);
    size.height = std::max(size.height, font.lineHeight());
    start += run.length;
  }
  size_ = size;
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
  // On a mutable receiver this copies the base part alone, giving a string that later appends do
  // not reach.
  return std::make_shared<AttributedString>(*this);
}

void AttributedString::drawAtPoint(foundation::Point point) const {
  auto* context = GraphicsContext::currentContext();
  if (!context || runs_.empty()) return;
  const double ascent = ascender();
  // With a height of 15, an ascent of 12 and y at 100, the baseline is at 112 in a flipped space
  // and at 103 in an unflipped one.
  const double descent = size().height - ascent;
  // The baseline lies one ascender below the line's top.
  const double baselineY = context->isFlipped() ? point.y + ascent : point.y + descent;
  const Color defaultColor = Appearance::currentAppearance()->labelColor();
  double x = point.x;
  std::size_t start = 0;
  for (const Run& run : runs_) {
    const Font& font = fontOf(run.attributes);
    const QString part =
        text_.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(run.length));
    const Color color = run.attributes.foregroundColor.value_or(defaultColor);
    if (isLongText(part)) {
      drawLongText(*context, part, {x, baselineY}, font, color);
    } else {
      context->drawString(part, {x, baselineY}, font, color);
    }
    start += run.length;
    // Nothing follows the last run, so its width is not measured.
    if (start < length()) x += widthOfRun(part, font);
  }
}

void MutableAttributedString::MutableString::appendString(const std::string& string) {
  owner_->appendCharacters(QString::fromStdString(string));
}

void MutableAttributedString::MutableString::appendCharacters(const QString& characters) {
  owner_->appendCharacters(characters);
}

void MutableAttributedString::appendCharacters(const QString& characters) {
  // Returning here keeps a zero-length run out of the list.
  if (characters.isEmpty()) return;
  size_.reset();
  text_ += characters;
  const auto added = static_cast<std::size_t>(characters.size());
  if (runs_.empty()) {
    runs_.push_back(Run{added, {}});
  } else {
    runs_.back().length += added;
  }
}

void MutableAttributedString::appendAttributedString(const AttributedString& other) {
  size_.reset();
  text_ += other.characters();
  for (const Run& run : other.runs()) {
    // Equality compares runs as well as characters, so joining equal neighbours lets text built in
    // pieces match the same text built at once.
    if (!runs_.empty() && runs_.back().attributes == run.attributes) {
      runs_.back().length += run.length;
    } else {
      runs_.push_back(run);
    }
  }
}

}  // namespace appkit
