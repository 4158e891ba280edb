#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace appkit {

// The top-left corner nearest `place` at which a window of `size` lies
// inside `area` (a screen's available area); the area's top-left when the
// window is larger than the area.
QPoint keptInside(QPoint place, QSize size, const QRect& area);

// Where a popup of `size` opens at `anchor` inside `area`: below and to the
// right of it, or above or to the left where there is no room, as menus do.
QPoint popupPlace(QPoint anchor, QSize size, const QRect& area);

}  // namespace appkit
