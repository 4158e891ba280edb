/*
 * Quits the application on Escape or Ctrl+Q and keeps that key press from the window.
 */
#include "host/CloseKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace host {

bool CloseKeys::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress || window_.shownMenu()) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  // The modifiers are tested as a mask, so Ctrl+Shift+Q quits too.
  const bool ctrlQ = key->key() == Qt::Key_Q && (key->modifiers() & Qt::ControlModifier);
  if (!ctrlQ && key->key() != Qt::Key_Escape) return false;
  QGuiApplication::quit();
  return true;
}

}  // namespace host
