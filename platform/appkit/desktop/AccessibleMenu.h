#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QWindow>

namespace appkit {

class MenuWindow;

// What a screen reader sees of an open MenuWindow: a popup menu whose
// children are its items (separators left out), a child of the accessible
// of the window it belongs to.
class AccessibleMenu : public QAccessibleInterface {
 public:
  AccessibleMenu(MenuWindow* menu, QWindow* owner);

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::PopupMenu; }
  QAccessible::State state() const override;

 private:
  QPointer<MenuWindow> menu_;
  QPointer<QWindow> owner_;
};

}  // namespace appkit
