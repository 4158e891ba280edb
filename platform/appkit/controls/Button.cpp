/*
 * Turns mouse and key input into the button's highlight and its action, while the state that is
 * drawn lives in the ButtonCell.
 */
#include "platform/appkit/controls/Button.h"

#include <stdexcept>

namespace appkit {

namespace {
std::shared_ptr<Cell> makeButtonCell() {
  return std::make_shared<ButtonCell>();
}
}  // namespace

Control::CellFactory Button::cellClass() const {
  return &makeButtonCell;
}

std::shared_ptr<ButtonCell> Button::cell() const {
  auto cell = std::dynamic_pointer_cast<ButtonCell>(Control::cell());
  // setCell takes any Cell, so the type is checked on each access.
  if (!cell) throw std::logic_error("Button::cell: the button's cell is no ButtonCell");
  return cell;
}

void Button::setImage(std::shared_ptr<Image> image) {
  cell()->setImage(std::move(image));
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

void Button::setAlternateImage(std::shared_ptr<Image> image) {
  cell()->setAlternateImage(std::move(image));
  // cellSize measures the main image only, so a new alternate image needs a redraw but no new
  // layout.
  setNeedsDisplay(true);
}

void Button::setBordered(bool bordered) {
  cell()->setBordered(bordered);
  invalidateIntrinsicContentSize();
  setNeedsDisplay(true);
}

void Button::highlight(bool flag) {
  // Drags that stay on the same side of the edge cause no redraw.
  if (cell()->isHighlighted() == flag) return;
  cell()->setHighlighted(flag);
  setNeedsDisplay(true);
}

bool Button::isInside(const Event& event) const {
  return bounds().containsPoint(convertPointFromView(event.locationInWindow, nullptr));
}

void Button::mouseDown(const Event& event) {
  tracking_ = true;
  highlight(isInside(event));
}

void Button::mouseDragged(const Event& event) {
  if (tracking_) highlight(isInside(event));
}

void Button::mouseUp(const Event& event) {
  if (!tracking_) return;
  tracking_ = false;
  const bool inside = isInside(event);
  // The highlight goes before the action is sent, so the action finds the button released.
  highlight(false);
  if (inside) sendAction();
}

bool Button::keyDown(const KeyEvent& event) {
  if (event.key != KeyEvent::Key::Space && event.key != KeyEvent::Key::Return) return false;
  // A held key presses once, as a held mouse button does.
  if (!event.isRepeat) performClick();
  // A repeat counts as handled too, though it sends nothing.
  return true;
}

}  // namespace appkit
