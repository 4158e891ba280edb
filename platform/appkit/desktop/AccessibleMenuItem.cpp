/*
 * Presents one menu item by its position in the menu's item list, reading title, place and state
 * from the MenuWindow at each query. isValid() guards those reads: the menu must exist, be open
 * and still have an item at that index. A press goes back to the menu through the run loop.
 */
#include "platform/appkit/desktop/AccessibleMenuItem.h"

#include "platform/appkit/desktop/MenuWindow.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

AccessibleMenuItem::AccessibleMenuItem(MenuWindow* menu, std::size_t index)
    : menu_(menu), index_(index) {}

bool AccessibleMenuItem::isValid() const {
  return menu_ && menu_->isOpen() && index_ < menu_->menu().items().size();
}

QWindow* AccessibleMenuItem::window() const {
  return menu_.data();
}

QAccessibleInterface* AccessibleMenuItem::parent() const {
  return menu_ ? menu_->accessibleMenu() : nullptr;
}

QString AccessibleMenuItem::text(QAccessible::Text t) const {
  if (t != QAccessible::Name || !isValid()) return {};
  return QString::fromStdString(menu_->menu().items()[index_].title);
}

QRect AccessibleMenuItem::rect() const {
  if (!isValid()) return {};
  // toAlignedRect() rounds outward and the menu's position makes the result global: x 4.5 with
  // width 100 covers 4 to 105, so 204 to 305 for a menu at x 200.
  const QRect local = menu_->itemRect(index_).toAlignedRect();
  return local.translated(menu_->geometry().topLeft());
}

QAccessible::State AccessibleMenuItem::state() const {
  QAccessible::State state;
  if (!isValid()) {
    state.invisible = true;
    return state;
  }
  const MenuItem& item = menu_->menu().items()[index_];
  state.focusable = true;
  state.focused = menu_->menu().highlightedIndex() == index_;
  state.selectable = true;
  state.selected = bool(state.focused);
  if (item.kind == MenuItem::Kind::Check) {
    state.checkable = true;
    state.checked = item.checked;
  }
  return state;
}

void* AccessibleMenuItem::interface_cast(QAccessible::InterfaceType type) {
  return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                              : nullptr;
}

QStringList AccessibleMenuItem::actionNames() const {
  return {pressAction()};
}

void AccessibleMenuItem::doAction(const QString& actionName) {
  if (actionName != pressAction() || !isValid()) return;
  // A delivery, so that what the choice changed is drawn.
  const QPointer<MenuWindow> menu = menu_;
  // The lambda works on these local copies, so it needs nothing of this object when it runs, and
  // the QPointer tells whether the menu is still there.
  const std::size_t index = index_;
  foundation::RunLoop::deliver([&] {
    if (menu) menu->choose(index);
  });
}

}  // namespace appkit
