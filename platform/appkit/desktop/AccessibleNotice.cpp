/*
 * Gives the notice's words as its name alone, and its surface's accessible as its parent.
 */
#include "platform/appkit/desktop/AccessibleNotice.h"

namespace appkit {

QAccessibleInterface* AccessibleNotice::parent() const {
  return surface_ ? QAccessible::queryAccessibleInterface(surface_.data()) : nullptr;
}

QString AccessibleNotice::text(QAccessible::Text t) const {
  return t == QAccessible::Name ? words_ : QString();
}

}  // namespace appkit
