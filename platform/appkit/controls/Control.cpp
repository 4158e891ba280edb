#include "platform/appkit/controls/Control.h"

#include <algorithm>

#include <QPainter>

#include "platform/appkit/WindowContext.h"
#include "platform/appkit/drawing/Appearance.h"
#include "platform/appkit/drawing/GraphicsContext.h"

namespace appkit {

namespace {
constexpr double kFocusRingWidth = 1.5;
constexpr double kFocusRingRadius = 5.0;

std::shared_ptr<Cell> makePlainCell() {
  return std::make_shared<Cell>();
}
}  // namespace

Control::CellFactory Control::cellClass() const {
  return &makePlainCell;
}

std::shared_ptr<Cell> Control::cell() const {
  if (!cell_) {
    cell_ = cellClass()();
    if (!cell_) throw std::logic_error("Control::cell: the cell class made no cell");
  }
  // A cell made while the control was being constructed could not know it yet:
  // no shared_ptr owned the control then.
  if (!cellKnowsControl_) {
    if (auto self = std::const_pointer_cast<View>(weak_from_this().lock())) {
      cell_->setControlView(self);
      cellKnowsControl_ = true;
    }
  }
  return cell_;
}

void Control::setCell(std::shared_ptr<Cell> cell) {
  cell_ = std::move(cell);
  cellKnowsControl_ = false;
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

void Control::checkTargetAndAction() const {
  if (targetType_ && actionType_ && *targetType_ != *actionType_) {
    throw std::logic_error(std::string("Control: the action is a member of ") +
                           actionType_->name() + " but the target is a " + targetType_->name());
  }
}

bool Control::sendAction() {
  if (!action_) return false;
  const auto target = target_.lock();
  if (!target) return false;
  // The sender stays alive for the call even if the action removes it.
  const auto sender = std::static_pointer_cast<Control>(shared_from_this());
  const auto action = action_;
  action(target.get(), sender);
  return true;
}

void Control::setDoubleValue(double value) {
  const double before = cell()->doubleValue();
  cell()->setDoubleValue(value);
  // A value that did not change (also once clamped) leaves the control as drawn.
  if (cell()->doubleValue() != before) setNeedsDisplay(true);
}

void Control::setControlSize(ControlSize size) {
  cell()->setControlSize(size);
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

Size Control::intrinsicContentSize() const {
  return cell()->cellSize();
}

void Control::drawRect(const Rect&) {
  // The ring is the view's look's, whatever look the cell made current.
  const auto appearance = Appearance::currentAppearance();
  cell()->drawWithFrame(bounds(), *this);
  if (!hasKeyboardFocus()) return;
  Appearance::setCurrentAppearance(appearance);
  drawFocusRing(focusRingRect());
}

bool Control::keyDown(const KeyEvent&) {
  return false;
}

void Control::performClick() {
  sendAction();
}

bool Control::performKeyEquivalent(const KeyEvent& event) {
  if (isHiddenOrHasHiddenAncestor()) return false;
  if (std::find(keyEquivalents_.begin(), keyEquivalents_.end(), event.key) ==
      keyEquivalents_.end()) {
    return false;
  }
  if (!event.isRepeat) performClick();
  return true;
}

bool Control::hasKeyboardFocus() const {
  const auto shown = windowContext();
  return shown && shown->isFirstResponder(*this);
}

double Control::focusRingRadius(const Rect& rect) const {
  return std::min(kFocusRingRadius, std::min(rect.width(), rect.height()) / 2.0);
}

void Control::drawFocusRing(const Rect& rect) {
  auto* context = GraphicsContext::currentContext();
  if (!context || rect.isEmpty()) return;
  QPainter* painter = context->graphicsPort();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(
      QPen(Appearance::currentAppearance()->focusRingColor().qcolor(), kFocusRingWidth));
  painter->setBrush(Qt::NoBrush);
  // Inset by half the pen, so the whole ring lies inside the control.
  const double inset = kFocusRingWidth / 2.0;
  const double radius = focusRingRadius(rect);
  painter->drawRoundedRect(QRectF(rect.x() + inset, rect.y() + inset, rect.width() - 2 * inset,
                                  rect.height() - 2 * inset),
                           radius, radius);
  painter->restore();
}

}  // namespace appkit
