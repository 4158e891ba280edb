/*
 * Shows a Menu in a frameless popup painted through a backing store, and turns pointer and key
 * events into highlight moves and choices. popUp replaces the menu and palette, lays out the rows,
 * places and shows the window, then takes input and registers the accessibles. The row edges from
 * layOut serve both painting and hit testing, so the two agree on where an item is. Highlight
 * changes end in highlightChanged, which repaints and tells screen readers, and choices end in
 * choose, which closes the window before the action runs.
 */
#include "platform/appkit/desktop/MenuWindow.h"

#include <algorithm>
#include <cmath>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextBoundaryFinder>

#include "platform/appkit/desktop/AccessibleMenu.h"
#include "platform/appkit/desktop/AccessibleMenuItem.h"
#include "platform/appkit/desktop/KeyTranslation.h"
#include "platform/appkit/desktop/ScreenPlacement.h"
#include "platform/appkit/drawing/AttributedString.h"
#include "platform/appkit/drawing/GraphicsContext.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

namespace {
// In points, as the widget's own metrics are.
constexpr double kFontSize = 13.0;
constexpr double kBorder = 1.0;
constexpr double kPadding = 4.0;
constexpr double kRowHeight = 24.0;
constexpr double kSeparatorHeight = 9.0;
// Measured from the window's left edge; the check mark, which spans 10 to 19.5 there, fits in
// front of it.
constexpr double kTextLeft = 26.0;
constexpr double kTextRight = 14.0;
constexpr double kNarrowest = 180.0;
constexpr double kHighlightInset = 4.0;

// As much of `text` as fits `width` with an ellipsis, cut between graphemes.
QString elided(const QString& text, const Font& font, double width) {
  if (font.widthOfString(text) <= width) return text;
  const QString ellipsis(QChar(0x2026));
  std::vector<qsizetype> cuts;
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  // The finder returns -1 past the end of the text, which ends the loop.
  for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
    cuts.push_back(at);
  }
  // The longest prefix that fits; the widths grow with the prefix.
  std::size_t low = 0, high = cuts.size();
  // low ends as the number of cuts that fit. With 5 cuts of which 3 fit, the middles 2, 4 and 3
  // leave low at 3, so the text is cut at cuts[2].
  while (low < high) {
    const std::size_t middle = (low + high) / 2;
    if (font.widthOfString(text.left(cuts[middle]) + ellipsis) <= width) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // When not even one grapheme fits beside it, the ellipsis stands alone.
  return (low == 0 ? QString() : text.left(cuts[low - 1])) + ellipsis;
}

void drawCheckMark(QPainter& painter, const QRectF& row, const Color& color) {
  const double middle = row.center().y();
  QPainterPath mark;
  mark.moveTo(row.left() + 9.0, middle);
  mark.lineTo(row.left() + 12.5, middle + 3.5);
  mark.lineTo(row.left() + 18.5, middle - 4.0);
  // Saved and restored so that the pen and the smoothing do not carry over to the rows drawn next.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color.qcolor(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(mark);
  painter.restore();
}
}  // namespace

// The palette is only a starting value; popUp replaces it at each opening.
MenuWindow::MenuWindow()
    : palette_(Appearance::currentAppearance()->palette()),
      font_(Font::systemFontOfSize(kFontSize)),
      backingStore_(this) {
  setSurfaceType(QSurface::RasterSurface);
  setFlags(Qt::Popup | Qt::FramelessWindowHint);
  setTitle("vesk-today menu");
}

MenuWindow::~MenuWindow() {
  // The accessibles hold this window, and once QWindow's destructor runs, the hideEvent override
  // no longer does, so they are dropped here.
  forgetAccessibles();
}

void MenuWindow::popUp(Menu menu, const Appearance& look, QPoint anchor, QWindow* owner,
                       bool fromKeyboard) {
  // An open menu is closed first, while menu_ and the accessibles still describe the old items.
  dismiss();
  menu_ = std::move(menu);
  palette_ = look.palette();
  if (fromKeyboard) {
    menu_.highlightFirstItem();
  } else {
    menu_.highlightItem(std::nullopt);
  }
  setTransientParent(owner);
  QScreen* screen = QGuiApplication::screenAt(anchor);
  // The anchor may lie on no screen; the owner's is used then, and with neither the anchor is
  // taken as it is.
  if (!screen && owner) screen = owner->screen();
  if (screen) setScreen(screen);
  layOut();
  const QSize size(static_cast<int>(std::ceil(width_)),
                   static_cast<int>(std::ceil(rowEdges_.back() + kPadding + kBorder)));
  const QPoint place = screen ? popupPlace(anchor, size, screen->availableGeometry()) : anchor;
  setGeometry(QRect(place, size));
  pressedInside_ = false;
  inputTaken_ = false;
  show();
  takeInput();
  // Before the announcements, which need the accessibles as their targets.
  makeAccessibles();
  announce(QAccessible::ObjectShow, accessibleMenu());
  announce(QAccessible::PopupMenuStart, accessibleMenu());
  // The first item was highlighted before the window and its accessibles were there, so its focus
  // is announced now.
  if (menu_.highlightedIndex()) highlightChanged();
}

void MenuWindow::dismiss() {
  if (!isVisible()) return;
  if (inputTaken_) {
    setMouseGrabEnabled(false);
    setKeyboardGrabEnabled(false);
    inputTaken_ = false;
  }
  // Both announcements come before hide(), because hideEvent drops the accessibles they name.
  announce(QAccessible::PopupMenuEnd, accessibleMenu());
  announce(QAccessible::ObjectHide, accessibleMenu());
  hide();
}

void MenuWindow::hideEvent(QHideEvent* event) {
  // However it closed (the desktop may close a popup itself).
  forgetAccessibles();
  QWindow::hideEvent(event);
}

void MenuWindow::takeInput() {
  // Outside clicks and every key come here while it is open. A window not
  // yet mapped cannot take them: the first expose tries again. Only X11
  // lets a client take them; Wayland's compositor holds a popup's input
  // itself, and elsewhere there is nothing to take.
  if (inputTaken_ || !isVisible() || QGuiApplication::platformName() != "xcb") return;
  const bool pointer = setMouseGrabEnabled(true);
  const bool keys = setKeyboardGrabEnabled(true);
  inputTaken_ = pointer && keys;
}

// Stacks the rows from the top and records one more edge than there are items, so that row i lies
// between edges i and i + 1. A command, a separator and a command give 5, 29, 38 and 62, and popUp
// adds padding and border for a height of 67.
void MenuWindow::layOut() {
  rowEdges_.clear();
  double y = kBorder + kPadding;
  double widest = 0.0;
  for (const MenuItem& item : menu_.items()) {
    rowEdges_.push_back(y);
    if (item.isSeparator()) {
      y += kSeparatorHeight;
      continue;
    }
    y += kRowHeight;
    widest = std::max(widest, font_.widthOfString(QString::fromStdString(item.title)));
  }
  rowEdges_.push_back(y);
  // A widest title of 50 needs 90 and gets the minimum of 180; one of 400 counts as 320 and gives
  // 360.
  width_ = std::max(kNarrowest, kTextLeft + std::min(widest, kWidestText) + kTextRight);
}

QRectF MenuWindow::itemRect(std::size_t index) const {
  // The last edge is only a bottom: three items have four edges, so index 3 is already past the
  // end. Before any layout there are no edges, and each index gives an empty rectangle.
  if (index + 1 >= rowEdges_.size()) return {};
  return QRectF(kBorder, rowEdges_[index], width_ - 2 * kBorder,
                rowEdges_[index + 1] - rowEdges_[index]);
}

std::optional<std::size_t> MenuWindow::itemAt(QPointF point) const {
  for (std::size_t i = 0; i < menu_.items().size(); ++i) {
    // contains() includes the edges, so a point exactly between two rows belongs to the upper one.
    if (itemRect(i).contains(point)) {
      return menu_.items()[i].isSeparator() ? std::nullopt : std::optional<std::size_t>(i);
    }
  }
  return std::nullopt;
}

void MenuWindow::exposeEvent(QExposeEvent*) {
  if (!isExposed()) return;
  takeInput();
  paint();
}

void MenuWindow::paint() {
  // highlightChanged also calls this, possibly before the window is first exposed; the expose
  // event then does the painting.
  if (!isExposed()) return;
  const QRect whole(QPoint(0, 0), size());
  backingStore_.resize(size());
  backingStore_.beginPaint(QRegion(whole));
  {
    // The inner block ends the painter before endPaint() and flush(), as a backing store requires.
    QPainter painter(backingStore_.paintDevice());
    GraphicsContext context(painter, devicePixelRatio());
    context.setFlipped(true);
    const GraphicsContext::CurrentScope current(context);
    // A popup's edge, as the tooltip's.
    context.setFillColor(palette_.toolTipBorder);
    context.fillRect(foundation::Rect(0, 0, whole.width(), whole.height()));
    // What this second fill leaves uncovered, kBorder on each side, remains as the border.
    context.setFillColor(palette_.menuBackground);
    context.fillRect(foundation::Rect(kBorder, kBorder, whole.width() - 2 * kBorder,
                                      whole.height() - 2 * kBorder));
    // The inverse of layOut's sum: a width of 360 leaves 320, so only titles wider than
    // kWidestText are cut.
    const double textWidth = width_ - kTextLeft - kTextRight;
    for (std::size_t i = 0; i < menu_.items().size(); ++i) {
      const MenuItem& item = menu_.items()[i];
      const QRectF row = itemRect(i);
      if (item.isSeparator()) {
        context.setFillColor(palette_.menuSeparator);
        // Rounded down to a whole point: a separator from 29 to 38 has its centre at 33.5 and its
        // line at 33.
        context.fillRect(foundation::Rect(row.left() + 8.0, std::floor(row.center().y()),
                                          row.width() - 16.0, 1.0));
        continue;
      }
      // An empty optional equals no index, so without a highlight no row matches.
      const bool highlighted = menu_.highlightedIndex() == i;
      if (highlighted) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette_.selectedMenuBackground.qcolor());
        painter.drawRoundedRect(row.adjusted(kHighlightInset, 1.0, -kHighlightInset, -1.0), 4.0,
                                4.0);
        painter.restore();
      }
      const Color& ink = highlighted ? palette_.selectedMenuText : palette_.menuText;
      if (item.kind == MenuItem::Kind::Check && item.checked) drawCheckMark(painter, row, ink);
      const AttributedString title(elided(QString::fromStdString(item.title), font_, textWidth),
                                   TextAttributes{font_, ink});
      const double top = row.top() + (row.height() - title.size().height) / 2.0;
      title.drawAtPoint({kTextLeft, top});
    }
  }
  backingStore_.endPaint();
  backingStore_.flush(QRegion(whole));
}

void MenuWindow::setHighlight(std::optional<std::size_t> index) {
  menu_.highlightItem(index);
  highlightChanged();
}

void MenuWindow::highlightChanged() {
  // Painted even when nothing is highlighted now, to clear the old highlight.
  paint();
  const auto now = menu_.highlightedIndex();
  if (!now) return;
  // A screen reader follows the highlight as it follows the focus.
  const auto indexes = accessibleItemIndexes();
  // Accessibles are numbered without separators: in a command, a separator and a command, item 2
  // is at position 1.
  const auto at = std::find(indexes.begin(), indexes.end(), *now);
  if (at != indexes.end()) {
    announce(QAccessible::Focus, accessibleItem(static_cast<std::size_t>(at - indexes.begin())));
  }
}

void MenuWindow::highlightAt(QPointF point) {
  const auto under = itemAt(point);
  // Compared first, so that moving within one row neither repaints nor announces the focus again.
  if (under != menu_.highlightedIndex()) setHighlight(under);
}

bool MenuWindow::handleKey(const KeyEvent& event) {
  if (!isOpen()) return false;
  const auto before = menu_.highlightedIndex();
  switch (menu_.handleKey(event.key)) {
    case Menu::KeyOutcome::Moved:
      // With a single usable item the arrows come back to it, and nothing needs redrawing.
      if (menu_.highlightedIndex() != before) highlightChanged();
      break;
    case Menu::KeyOutcome::Chosen:
      // Chosen is returned only while an item is highlighted, so the index is there to read.
      choose(*menu_.highlightedIndex());
      break;
    case Menu::KeyOutcome::Closed:
      dismiss();
      break;
    case Menu::KeyOutcome::Ignored:
      break;
  }
  return true;
}

void MenuWindow::choose(std::size_t index) {
  if (!isOpen() || index >= menu_.items().size() || menu_.items()[index].isSeparator()) return;
  // Copied before closing, since an action that opens this menu again replaces menu_ and would
  // destroy the function while it runs.
  const auto action = menu_.items()[index].action;
  dismiss();
  if (action) foundation::RunLoop::deliver(action);
}

void MenuWindow::mousePressEvent(QMouseEvent* event) {
  event->accept();
  const QPointF at = event->position();
  // While the pointer is grabbed, clicks elsewhere arrive here too, with positions outside the
  // window's own rectangle.
  if (!QRectF(QPointF(0, 0), QSizeF(size())).contains(at)) {
    // A click anywhere else closes the menu and goes no further.
    foundation::RunLoop::deliver([&] { dismiss(); });
    return;
  }
  pressedInside_ = true;
  highlightAt(at);
}

void MenuWindow::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  const QPointF at = event->position();
  // Outside, the highlight stays where the keyboard or the pointer left it.
  if (QRectF(QPointF(0, 0), QSizeF(size())).contains(at)) highlightAt(at);
}

void MenuWindow::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Only a click that began inside: the release of the press that opened
  // the menu chooses nothing.
  if (!pressedInside_) return;
  pressedInside_ = false;
  // The item under the release counts, not the one pressed, so a press can be dragged to another
  // row. Over a separator or outside, nothing is chosen and the menu stays open.
  if (const auto under = itemAt(event->position())) {
    const std::size_t index = *under;
    // The lambda borrows a local by reference, so this relies on deliver running it before it
    // returns.
    foundation::RunLoop::deliver([&] { choose(index); });
  }
}

void MenuWindow::keyPressEvent(QKeyEvent* event) {
  const KeyEvent key = keyEventFrom(*event);
  foundation::RunLoop::deliver([&] { handleKey(key); });
  event->accept();
}

std::vector<std::size_t> MenuWindow::accessibleItemIndexes() const {
  std::vector<std::size_t> indexes;
  for (std::size_t i = 0; i < menu_.items().size(); ++i) {
    if (!menu_.items()[i].isSeparator()) indexes.push_back(i);
  }
  return indexes;
}

QAccessibleInterface* MenuWindow::accessibleMenu() const {
  // An id of 0 means that no accessible is registered.
  return menuId_ ? QAccessible::accessibleInterface(menuId_) : nullptr;
}

QAccessibleInterface* MenuWindow::accessibleItem(std::size_t position) const {
  return position < itemIds_.size() ? QAccessible::accessibleInterface(itemIds_[position])
                                    : nullptr;
}

void MenuWindow::makeAccessibles() {
  forgetAccessibles();
  // From here QAccessible owns the interface, and forgetAccessibles deletes it by its id.
  menuId_ = QAccessible::registerAccessibleInterface(new AccessibleMenu(this, transientParent()));
  // Registered in the order of accessibleItemIndexes, which highlightChanged counts on to turn a
  // position into an accessible.
  for (const std::size_t index : accessibleItemIndexes()) {
    itemIds_.push_back(
        QAccessible::registerAccessibleInterface(new AccessibleMenuItem(this, index)));
  }
}

// May run several times for one opening, from hideEvent, makeAccessibles and the destructor;
// clearing the ids makes a repeat do nothing.
void MenuWindow::forgetAccessibles() {
  for (const QAccessible::Id id : itemIds_) QAccessible::deleteAccessibleInterface(id);
  itemIds_.clear();
  if (menuId_) QAccessible::deleteAccessibleInterface(menuId_);
  menuId_ = 0;
}

void MenuWindow::announce(QAccessible::Event type, QAccessibleInterface* target) {
  // The target is null once the accessibles are forgotten, and without an active accessibility
  // client there is no one to tell.
  if (!target || !QAccessible::isActive()) return;
  QAccessibleEvent event(target, type);
  QAccessible::updateAccessibility(&event);
}

}  // namespace appkit
