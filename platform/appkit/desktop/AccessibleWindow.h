#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>

namespace appkit {

class AccessibleNotice;
class AccessibleView;
class View;
class WindowSurface;

// What a screen reader sees of a window whose views draw themselves: the
// window, and as its children the shown buttons, sliders and text fields of
// its content tree, in reading order (rows from the top, each from the left).
// Hidden views are absent; an open menu of the window's comes last. The
// window is called by the first view of its content tree that names it
// (View::accessibilityWindowName), or else by its title; its description is
// the window's accessibility description. Qt's accessibility (AT-SPI on this
// desktop) asks for it through the factory that installAccessibleWindows()
// puts in place.
class AccessibleWindow : public QAccessibleInterface {
 public:
  explicit AccessibleWindow(WindowSurface* surface);

  // Once per process; every later call does nothing.
  static void installAccessibleWindows();

  // Tells screen readers, through `tell` (the window surface passes Qt's
  // updateAccessibility while one listens), what changed since the last
  // call: focus, names, values and views shown or hidden. The window calls
  // it after each frame.
  //
  // A screen reader speaks the value of the control it is at whenever told
  // it changed. So while a control has the focus of the active window, only
  // the changes the user made to it are told (a playing track moves the seek
  // slider twice a second); the others are told once the focus or the
  // window moves on, before the control takes the focus, or with the user's
  // next change. The value asked for is always the current one.
  //
  // A new name the content gives the window is said once, by a notice,
  // while the window is active; the focused control is told anew when the
  // window becomes active, as a screen reader then looks for it.
  using Teller = std::function<void(QAccessibleEvent&)>;
  void announceChanges(const Teller& tell);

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
  // What a screen reader was last told of a view.
  struct Seen {
    QString name;
    QString value;
    double number = 0.0;
    bool focused = false;
    std::uint64_t userChanges = 0;
  };
  Seen observe(AccessibleView& accessible) const;
  // A value told anew: the number, and the words for it.
  static void tellValue(const Teller& tell, AccessibleView* accessible, const Seen& told,
                        const Seen& now);
  // The shown views a screen reader is told of, in reading order.
  std::vector<std::shared_ptr<View>> shownViews() const;
  // The registered accessible of a view, made on first use.
  AccessibleView* accessibleFor(const std::shared_ptr<View>& view) const;
  void forgetGoneViews() const;
  // The window's open menu's accessible; null while none is open.
  QAccessibleInterface* openMenu() const;
  // The name the content gives the window; empty for none.
  std::string contentName() const;
  // What speaks a new name, made on first use.
  AccessibleNotice* notice();

  QPointer<WindowSurface> surface_;
  mutable std::map<const View*, QAccessible::Id> made_;
  std::map<const View*, Seen> seen_;
  QString description_;
  // The window's own name as last told, and whether it was active.
  std::optional<QString> toldName_;
  bool wasActive_ = false;
  QAccessible::Id noticeId_ = 0;
};

}  // namespace appkit
