#pragma once

#include <vector>

#include <QString>

#include "platform/appkit/drawing/Color.h"
#include "platform/foundation/Geometry.h"

class QImage;
class QPainter;

namespace appkit {

class Font;

// The destination a view draws into while its drawRect runs: a thin layer
// over a QPainter that adds what AppKit-style drawing code expects of its
// context (a fill colour, fills that replace, flipped or unflipped user
// space, a font-smoothing switch). The painter is the context's port.
class GraphicsContext {
 public:
  // `painter` draws in the user space the caller set up; `backingScaleFactor`
  // is the number of device pixels per point of the destination.
  GraphicsContext(QPainter& painter, double backingScaleFactor);
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // The context that drawing code draws into now, or null outside drawing.
  static GraphicsContext* currentContext();
  static void setCurrentContext(GraphicsContext* context);

  // Makes a context current for the lifetime of the scope; the one current
  // before comes back when it ends, so contexts nest as a stack.
  class CurrentScope {
   public:
    explicit CurrentScope(GraphicsContext& context);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    GraphicsContext* previous_;
  };

  QPainter* graphicsPort() const { return painter_; }
  double backingScaleFactor() const { return backingScaleFactor_; }

  // Whether y grows downwards in the current user space. The renderer sets it
  // for each view; text and images come out upright either way.
  bool isFlipped() const { return state_.flipped; }
  void setFlipped(bool flipped) { state_.flipped = flipped; }

  // Saves the painter's state together with the context's own (fill colour,
  // flip, font smoothing); restore brings back the latest saved one.
  void saveGraphicsState();
  void restoreGraphicsState();

  Color fillColor() const { return state_.fillColor; }
  void setFillColor(const Color& color) { state_.fillColor = color; }
  // Fills the rectangle with the fill colour, replacing what was there.
  void fillRect(const foundation::Rect& rect);
  void clipToRect(const foundation::Rect& rect);

  // Off means text is drawn without subpixel antialiasing.
  bool allowsFontSmoothing() const { return state_.allowsFontSmoothing; }
  void setAllowsFontSmoothing(bool allows) { state_.allowsFontSmoothing = allows; }

  // Plain text (never markup) with its baseline starting at `baselineOrigin`.
  void drawString(const QString& text, foundation::Point baselineOrigin, const Font& font,
                  const Color& color);
  // The image stretched over `rect`, upright in flipped and unflipped spaces.
  void drawImage(const QImage& image, const foundation::Rect& rect);

 private:
  struct State {
    Color fillColor = Color::colorWithDeviceWhite(0.0f, 1.0f);
    bool flipped = false;
    bool allowsFontSmoothing = true;
  };

  QPainter* painter_;
  double backingScaleFactor_;
  State state_;
  std::vector<State> savedStates_;
};

// Fills `rect` of the current context with its fill colour, replacing what
// was there. Does nothing outside drawing.
void rectFill(const foundation::Rect& rect);

}  // namespace appkit
