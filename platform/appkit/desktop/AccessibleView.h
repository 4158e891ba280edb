#pragma once

#include <memory>

#include <QAccessibleInterface>
#include <QPointer>
#include <QWindow>

namespace appkit {

class View;

// What a screen reader sees of one shown view that draws itself: a button
// (a push button that can be pressed), a slider (with its value and range)
// or a text field (static text). Its parent is the window's accessible.
// It holds the view weakly and goes invalid when the view goes.
class AccessibleView : public QAccessibleInterface,
                       public QAccessibleActionInterface,
                       public QAccessibleValueInterface {
 public:
  AccessibleView(const std::shared_ptr<View>& view, QWindow* surface);

  // Whether the view is of a kind a screen reader is shown.
  static bool describes(const View& view);
  std::shared_ptr<View> view() const { return view_.lock(); }

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return surface_; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // Buttons: press, as a click does.
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // Sliders: a value set here is a value change as the user's.
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

 private:
  std::weak_ptr<View> view_;
  QPointer<QWindow> surface_;
};

}  // namespace appkit
