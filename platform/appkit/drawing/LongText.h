#pragma once

#include <QString>

#include "platform/foundation/Geometry.h"

namespace appkit {

class Color;
class Font;
class GraphicsContext;

// A long line of text (a track title can be tens of thousands of
// characters) is measured and drawn piece by piece: a few words with the
// spaces after them, cut where the words themselves say. Each distinct piece
// is shaped once (Font::widthOfWord), and drawing covers only the pieces the
// clip lets through. Shaping the whole line instead takes tens of
// milliseconds every time it is measured or drawn. A line that mixes both
// directions keeps whole-line shaping, which its reordering needs.
enum class LongTextDirection { None, LeftToRight, RightToLeft };

// None when `text` is short, or mixes left-to-right and right-to-left
// letters; then it is shaped whole.
LongTextDirection longTextDirection(const QString& text);

double longTextWidth(const QString& text, const Font& font);

// Draws the pieces that fall inside the context's clip, on the baseline at
// `baselineOrigin.y`, the line's left end at `baselineOrigin.x`.
void drawLongText(GraphicsContext& context, const QString& text, LongTextDirection direction,
                  foundation::Point baselineOrigin, const Font& font, const Color& color);

}  // namespace appkit
