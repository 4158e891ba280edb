#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>

namespace appkit {

class AccessibleView;
class View;
class WindowSurface;

// What a screen reader sees of a window whose views draw themselves: the
// window, and as its children the shown buttons, sliders and text fields of
// its content tree, in reading order (rows from the top, each from the left).
// Hidden views are absent; an open menu of the window's comes last. Its
// description is the window's accessibility description. Qt's accessibility (AT-SPI on this
// desktop) asks for it through the factory that installAccessibleWindows() puts in place.
class AccessibleWindow : public QAccessibleInterface {
 public:
  explicit AccessibleWindow(WindowSurface* surface);

  // Once per process; every later call does nothing.
  static void installAccessibleWindows();

  // Tells screen readers what changed since the last call: focus, names,
  // values and views shown or hidden. The window calls it after each frame.
  void announceChanges();

  bool isValid() const override;
  QObject* object() const override;
  QWindow* window() const override;
  QAccessibleInterface* focusChild() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::Window; }
  QAccessible::State state() const override;

 private:
  struct Seen {
    QString name;
    QString value;
    double number = 0.0;
    bool focused = false;
  };
  // The shown views a screen reader is told of, in reading order.
  std::vector<std::shared_ptr<View>> shownViews() const;
  // The registered accessible of a view, made on first use.
  AccessibleView* accessibleFor(const std::shared_ptr<View>& view) const;
  void forgetGoneViews() const;
  // The window's open menu's accessible; null while none is open.
  QAccessibleInterface* openMenu() const;

  QPointer<WindowSurface> surface_;
  mutable std::map<const View*, QAccessible::Id> made_;
  std::map<const View*, Seen> seen_;
  QString description_;
};

}  // namespace appkit
