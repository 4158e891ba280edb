#pragma once

#include <memory>

#include "platform/appkit/controls/ButtonCell.h"
#include "platform/appkit/controls/Control.h"

namespace appkit {

// A push button. Tracking follows the pointer: pressing highlights, dragging
// off takes the highlight away and back on brings it back, and releasing
// inside sends the action once; releasing outside sends nothing.
// With the keyboard focus, Space or Return sends it too.
class Button : public Control {
 public:
  Button() = default;

  std::shared_ptr<ButtonCell> cell() const;
  CellFactory cellClass() const override;

  std::shared_ptr<Image> image() const { return cell()->image(); }
  void setImage(std::shared_ptr<Image> image);
  std::shared_ptr<Image> alternateImage() const { return cell()->alternateImage(); }
  void setAlternateImage(std::shared_ptr<Image> image);
  bool isBordered() const { return cell()->isBordered(); }
  void setBordered(bool bordered);
  bool isHighlighted() const { return cell()->isHighlighted(); }
  void highlight(bool flag);

  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;

  // Space and Return press the focused button, as a click does.
  bool acceptsFirstResponder() const override { return true; }
  bool keyDown(const KeyEvent& event) override;

 private:
  bool isInside(const Event& event) const;
  bool tracking_ = false;
};

}  // namespace appkit
