#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <QAccessible>
#include <QBackingStore>
#include <QRectF>
#include <QWindow>

#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/desktop/Menu.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/Font.h"

namespace appkit {

// A menu in a small window of its own, drawn by our own drawing code in the
// font, colours and scale of the window it belongs to: Qt Gui has no menus
// without widgets. It takes the pointer and the keyboard while it is open;
// a click outside it, Escape or a choice closes it, and a chosen item's
// action runs once it has closed. Screen readers see a menu with its items.
class MenuWindow : public QWindow {
 public:
  // A wider title is cut with an ellipsis.
  static constexpr double kWidestText = 320.0;

  MenuWindow();
  ~MenuWindow() override;

  // Opens `menu` in the colours of `look` with its top-left corner at
  // `anchor` (global, in points), or above or left of it where the screen
  // has no room. `owner` is the window the menu belongs to; `fromKeyboard`
  // highlights the first item.
  void popUp(Menu menu, const Appearance& look, QPoint anchor, QWindow* owner, bool fromKeyboard);
  // Closes it without a choice; nothing when it is not open.
  void dismiss();
  bool isOpen() const { return isVisible(); }

  const Menu& menu() const { return menu_; }
  // An item's row in the window (points); empty for an index past the end.
  QRectF itemRect(std::size_t index) const;
  // The item under a point of the window; none for a separator, the edges
  // or outside.
  std::optional<std::size_t> itemAt(QPointF point) const;

  // A key, from whichever window the desktop gave it to; true when the
  // menu took it (an open menu takes every key).
  bool handleKey(const KeyEvent& event);
  // Closes the menu and runs item `index`'s action; a separator does nothing.
  void choose(std::size_t index);
  // The pointer over the menu highlights the item under it.
  void highlightAt(QPointF point);

  // What screen readers see of it while it is open; null when it is closed.
  QAccessibleInterface* accessibleMenu() const;
  // The indexes of the items a screen reader is shown: all but separators.
  std::vector<std::size_t> accessibleItemIndexes() const;
  // The accessible of the `position`th of those; null past the end.
  QAccessibleInterface* accessibleItem(std::size_t position) const;

 protected:
  void exposeEvent(QExposeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void layOut();
  void paint();
  void takeInput();
  void setHighlight(std::optional<std::size_t> index);
  // Draws the new highlight and tells screen readers of it.
  void highlightChanged();
  void announce(QAccessible::Event type, QAccessibleInterface* target);
  void makeAccessibles();
  void forgetAccessibles();

  Menu menu_;
  Appearance::Palette palette_;
  Font font_;
  // Each item's top, and the bottom of the last, in points.
  std::vector<double> rowEdges_;
  double width_ = 0.0;
  QBackingStore backingStore_;
  bool pressedInside_ = false;
  bool inputTaken_ = false;
  QAccessible::Id menuId_ = 0;
  std::vector<QAccessible::Id> itemIds_;
};

}  // namespace appkit
