/*
 * Holds one styled text, measures it with its insets and paints background, frame and text in that
 * order. Setters that can alter the size invalidate the intrinsic size as well as the display,
 * while the background setters only redraw. Replacing the plain string takes a cheaper path: when
 * the measured size stays the same, the old and new shapes are compared and only the part from the
 * first difference rightwards is redrawn.
 */
#include "platform/appkit/controls/TextField.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/appkit/drawing/LongText.h"
#include "platform/appkit/drawing/ShapedText.h"

namespace appkit {

namespace {
constexpr double kDefaultFontSize = 13.0;
// Text sits this far from the left and right edges, as a cell pads its text.
constexpr double kTextPadding = 2.0;
// A bezel or border takes this much on every side.
constexpr double kFrameWidth = 1.0;
constexpr double kFrameTextGap = 2.0;
}  // namespace

// The text starts out empty but not null, and each setter keeps it so: measuring and drawing
// dereference it unchecked.
TextField::TextField()
    : text_(std::make_shared<AttributedString>()), font_(Font::systemFontOfSize(kDefaultFontSize)) {
  setContentHuggingPriority(kLayoutPriorityRequired, LayoutConstraintOrientation::Vertical);
  setContentCompressionResistancePriority(kLayoutPriorityRequired,
                                          LayoutConstraintOrientation::Vertical);
}

void TextField::setStringValue(const std::string& string) {
  auto text = std::make_shared<AttributedString>(string, attributes());
  // The same text again changes nothing: no re-measure, no redraw.
  if (*text == *text_) return;
  // The old text is kept until the end, since both the size test and the search for changed ink
  // compare against it.
  const auto previous = std::move(text_);
  text_ = std::move(text);
  // A text of the same size (a time label's next second, mostly) needs no
  // layout, and only the ink that differs is drawn again.
  if (sizeForText(*previous) != sizeForText(*text_)) {
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
    return;
  }
  if (const auto changed = changedRect(*previous)) setNeedsDisplayInRect(*changed);
}

std::optional<Rect> TextField::changedRect(const AttributedString& previous) const {
  const Rect whole(0, 0, bounds().width(), bounds().height());
  const auto& runs = text_->runs();
  // Shaping below uses a single font, so the comparison holds only for one run with equal
  // attributes on both sides; anything else, and long text, redraws the whole field.
  if (runs.size() != 1 || previous.runs() != runs || isLongText(text_->characters()) ||
      isLongText(previous.characters())) {
    return whole;
  }
  const Font& font = runs.front().attributes.font ? *runs.front().attributes.font : font_;
  const auto now = ShapedText::of(text_->characters(), font.qfont());
  const auto before = ShapedText::of(previous.characters(), font.qfont());
  if (!now || !before) return whole;
  const auto left = now->leftmostChangeFrom(*before);
  if (!left) return std::nullopt;
  // A point to the left for the edge that antialiasing softens.
  const double x = std::max(0.0, horizontalInset() + *left * font.qfontScale() - 1.0);
  // Reaches to the right edge because a changed glyph can shift those after it. In an unframed
  // field 100 wide, a change 30 points into the text gives x = 2 + 30 - 1 = 31 and a width of 69.
  return Rect(x, 0, std::max(0.0, whole.width() - x), whole.height());
}

// Runs keep the styles they came with, but only until setFont or setTextColor, which rebuild the
// text from its characters in the field's own style.
void TextField::setAttributedStringValue(const std::shared_ptr<AttributedString>& string) {
  text_ = string ? string->copy() : std::make_shared<AttributedString>();
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

void TextField::setFont(const Font& font) {
  font_ = font;
  restyle();
}

void TextField::setTextColor(std::optional<Color> color) {
  textColor_ = std::move(color);
  restyle();
}

void TextField::setBackgroundColor(std::optional<Color> color) {
  backgroundColor_ = std::move(color);
  setNeedsDisplay(true);
}

void TextField::setBezeled(bool bezeled) {
  bezeled_ = bezeled;
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

void TextField::setBordered(bool bordered) {
  bordered_ = bordered;
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

void TextField::setDrawsBackground(bool draws) {
  drawsBackground_ = draws;
  setNeedsDisplay(true);
}

void TextField::restyle() {
  text_ = std::make_shared<AttributedString>(text_->characters(), attributes());
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

// Gives 2 without a frame and 2 + 1 + 2 = 5 with one; a field both bezeled and bordered still has
// a single frame.
double TextField::horizontalInset() const {
  return kTextPadding + (hasFrame() ? kFrameWidth + kFrameTextGap : 0.0);
}

double TextField::verticalInset() const {
  return hasFrame() ? kFrameWidth + kFrameTextGap : 0.0;
}

Size TextField::intrinsicContentSize() const {
  return sizeForText(*text_);
}

Size TextField::sizeForText(const AttributedString& string) const {
  const Size text = string.size();
  // An empty field keeps the height of one line of its font.
  const double lineHeight = std::max(text.height, font_.lineHeight());
  // Rounding up before the insets are added leaves room for the text and lets widths of 40.3 and
  // 40.8 count as the same size in setStringValue. With a frame, both come to 41 + 10 = 51.
  return Size{std::ceil(text.width) + 2.0 * horizontalInset(),
              std::ceil(lineHeight) + 2.0 * verticalInset()};
}

void TextField::drawRect(const Rect&) {
  auto* context = GraphicsContext::currentContext();
  if (!context) return;
  const auto appearance = Appearance::currentAppearance();
  const Rect area = bounds();
  if (drawsBackground_) {
    // Unset colours are looked up at each drawing, so the field follows the appearance current at
    // that moment.
    context->setFillColor(backgroundColor_.value_or(appearance->textBackgroundColor()));
    context->fillRect(area);
  }
  if (hasFrame()) {
    const Color border = appearance->controlBorderColor();
    context->setFillColor(border);
    context->fillRect(Rect(0, 0, area.width(), kFrameWidth));
    context->fillRect(Rect(0, area.height() - kFrameWidth, area.width(), kFrameWidth));
    context->fillRect(Rect(0, 0, kFrameWidth, area.height()));
    context->fillRect(Rect(area.width() - kFrameWidth, 0, kFrameWidth, area.height()));
  }
  text_->drawAtPoint({horizontalInset(), verticalInset()});
}

}  // namespace appkit
