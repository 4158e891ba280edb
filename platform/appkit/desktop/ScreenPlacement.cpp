/*
 * Places windows within a screen area, each axis on its own; popupPlace first flips a side that
 * does not fit, then has keptInside clamp the rest.
 */
#include "platform/appkit/desktop/ScreenPlacement.h"

#include <algorithm>

namespace appkit {

QPoint keptInside(QPoint place, QSize size, const QRect& area) {
  // QRect's right() is the last column inside, hence the + 1; the inner max keeps clamp's bounds
  // in order for an oversized window.
  return {
      std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())),
      std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height()))};
}

QPoint popupPlace(QPoint anchor, QSize size, const QRect& area) {
  QPoint place = anchor;
  // With an area 1920 wide from 0, an anchor at 1900 and a width of 200, 2100 does not fit and
  // 1700 does, so x becomes 1700.
  if (place.x() + size.width() > area.right() + 1 && anchor.x() - size.width() >= area.left()) {
    place.setX(anchor.x() - size.width());
  }
  if (place.y() + size.height() > area.bottom() + 1 && anchor.y() - size.height() >= area.top()) {
    place.setY(anchor.y() - size.height());
  }
  return keptInside(place, size, area);
}

}  // namespace appkit
