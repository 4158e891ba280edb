#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QString>
#include <QWindow>

namespace appkit {

// A few words a screen reader speaks once, as it speaks a desktop
// notification: an object of the notification role that shows, named with
// the words. Qt's bridge (6.4) has no announcements, and tells of a new name
// or description without its text, which Orca cannot speak; a notification
// that shows it speaks. Not among the window's children: it stands for no
// view and is there only while it speaks.
class AccessibleNotice : public QAccessibleInterface {
 public:
  explicit AccessibleNotice(QWindow* surface) : surface_(surface) {}

  // What it says when it next shows (an ObjectShow event).
  void setWords(const QString& words) { words_ = words; }

  bool isValid() const override { return !surface_.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return surface_; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return {}; }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }

 private:
  QPointer<QWindow> surface_;
  QString words_;
};

}  // namespace appkit
