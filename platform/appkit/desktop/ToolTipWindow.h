#pragma once

#include <string_view>

#include <QBackingStore>
#include <QColor>
#include <QString>
#include <QWindow>

#include "platform/appkit/drawing/DisplayText.h"

namespace appkit {

class Appearance;

// A small window of its own that shows a tooltip's text beside the pointer:
// Qt Gui has no tooltips without widgets. Plain text, wrapped to a readable
// width, kept on the screen; the desktop's tooltip kind of window, so it
// takes no focus and stays above the window it explains.
class ToolTipWindow : public QWindow {
 public:
  // At most this much of a very long text is shown, then an ellipsis.
  static constexpr int kLongestText = kLongestReadableText;

  ToolTipWindow();

  // Shows `text` (UTF-8) with its top-left corner at `globalPosition`, moved
  // inside the screen's available area.
  void showText(std::string_view text, QPoint globalPosition, QScreen* onScreen);
  QString text() const { return text_; }
  // Its colours: the look's tooltip palette (dark until told otherwise).
  void setAppearance(const Appearance& appearance);
  QColor backgroundColor() const { return background_; }

 protected:
  void exposeEvent(QExposeEvent* event) override;

 private:
  void paint();
  QBackingStore backingStore_;
  QString text_;
  QColor background_;
  QColor border_;
  QColor textColor_;
};

}  // namespace appkit
