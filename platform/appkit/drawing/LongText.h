#pragma once

#include <cstdint>

#include <QString>

#include "platform/foundation/Geometry.h"

namespace appkit {

class Color;
class Font;
class GraphicsContext;

// A long line of text (a track title can be hundreds of thousands of
// characters) is measured and drawn piece by piece: a few words with the
// spaces after them, cut where the words themselves say. The line is first
// cut into direction runs (LongTextLayout), so a line of both directions is
// never shaped whole; a right-to-left run places its pieces from its right
// end. Each distinct piece is shaped once (Font::widthOfWord).
//
// The layout is kept for the line and shaped from the left as far as it has
// been drawn, plus the first kEagerShapedLength characters at once: drawing
// shapes only pieces not drawn before, and measuring shapes nothing more.
// Past what has been shaped the width is estimated from the average advance
// of what was, so a line whose end has never been seen costs no shaping;
// positions of what is drawn are always exact. Explicit direction marks
// (embeddings, overrides, isolates) act only within their piece.
inline constexpr qsizetype kLongTextLength = 2048;
inline constexpr qsizetype kEagerShapedLength = 16384;

// Whether `text` is drawn and measured as a long line; shorter lines are
// shaped whole.
bool isLongText(const QString& text);

// The line's width, as its layout gives it (see above).
double longTextWidth(const QString& text, const Font& font);

// Draws the pieces that fall inside the context's clip, on the baseline at
// `baselineOrigin.y`, the line's left end at `baselineOrigin.x`.
void drawLongText(GraphicsContext& context, const QString& text, foundation::Point baselineOrigin,
                  const Font& font, const Color& color);

// Pieces shaped for long lines so far, in this process: the work done.
std::uint64_t longTextPiecesShaped();

}  // namespace appkit
