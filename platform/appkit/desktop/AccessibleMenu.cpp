/*
 * Answers a screen reader's questions about a popup menu by asking the MenuWindow each time, with
 * nothing cached here. Both windows are held through QPointer, so a destroyed one reads as null
 * and the answers taken from it fall back to empty values. The searches by point and by child run
 * up to childCount(), which is 0 once the menu closes.
 */
#include "platform/appkit/desktop/AccessibleMenu.h"

#include <algorithm>

#include "platform/appkit/desktop/MenuWindow.h"

namespace appkit {

AccessibleMenu::AccessibleMenu(MenuWindow* menu, QWindow* owner) : menu_(menu), owner_(owner) {}

bool AccessibleMenu::isValid() const {
  return menu_ && menu_->isOpen();
}

QWindow* AccessibleMenu::window() const {
  return menu_.data();
}

QAccessibleInterface* AccessibleMenu::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i) {
    QAccessibleInterface* item = child(i);
    if (item && item->rect().contains(x, y)) return item;
  }
  return nullptr;
}

QAccessibleInterface* AccessibleMenu::parent() const {
  return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
}

QAccessibleInterface* AccessibleMenu::child(int index) const {
  // Only a negative index is turned away here; how far the index may go is left to
  // accessibleItem().
  if (!menu_ || index < 0) return nullptr;
  return menu_->accessibleItem(static_cast<std::size_t>(index));
}

int AccessibleMenu::childCount() const {
  return menu_ && menu_->isOpen() ? static_cast<int>(menu_->accessibleItemIndexes().size()) : 0;
}

int AccessibleMenu::indexOfChild(const QAccessibleInterface* child) const {
  for (int i = 0; i < childCount(); ++i) {
    if (this->child(i) == child) return i;
  }
  return -1;
}

QString AccessibleMenu::text(QAccessible::Text t) const {
  return t == QAccessible::Name && menu_ ? menu_->title() : QString();
}

QRect AccessibleMenu::rect() const {
  return menu_ ? menu_->geometry() : QRect();
}

QAccessible::State AccessibleMenu::state() const {
  QAccessible::State state;
  state.invisible = !isValid();
  return state;
}

}  // namespace appkit
