#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/View.h"
#include "platform/appkit/controls/Cell.h"

namespace appkit {

// A view the user works, which sends its action to its target.
//
// Target and action: the target is held weakly; the action is a member
// function of the target's class that receives the sending control:
//
//   button->setTarget(controller);   // std::shared_ptr<T> or std::weak_ptr<T>
//   button->setAction(&T::prev);     // void T::prev(const std::shared_ptr<Control>&)
//
// Both name the same class T. Naming two different classes is a programmer
// error and throws std::logic_error as soon as both are set.
class Control : public View {
 public:
  using Sender = std::shared_ptr<Control>;
  using CellFactory = std::shared_ptr<Cell> (*)();

  Control() = default;

  // The cell, made on first use from cellClass(), so that a subclass that
  // names another cell class always gets its own kind of cell.
  std::shared_ptr<Cell> cell() const;
  void setCell(std::shared_ptr<Cell> cell);
  // Stands in for the class operation: the factory of this class's cells.
  virtual CellFactory cellClass() const;

  template <class T>
  void setTarget(const std::shared_ptr<T>& target) {
    setTarget(std::weak_ptr<T>(target));
  }
  template <class T>
  void setTarget(const std::weak_ptr<T>& target) {
    target_ = target;
    targetType_ = &typeid(T);
    checkTargetAndAction();
  }
  template <class T>
  void setAction(void (T::*action)(const Sender& sender)) {
    actionType_ = &typeid(T);
    action_ = [action](void* target, const Sender& sender) {
      (static_cast<T*>(target)->*action)(sender);
    };
    checkTargetAndAction();
  }
  std::shared_ptr<void> target() const { return target_.lock(); }
  bool hasAction() const { return static_cast<bool>(action_); }

  // Sends the action to the target; false when there is no action or the
  // target is gone.
  bool sendAction();

  bool isContinuous() const { return cell()->isContinuous(); }
  void setContinuous(bool continuous) { cell()->setContinuous(continuous); }
  double doubleValue() const { return cell()->doubleValue(); }
  void setDoubleValue(double value);
  float floatValue() const { return cell()->floatValue(); }
  void setFloatValue(float value) { setDoubleValue(value); }
  ControlSize controlSize() const { return cell()->controlSize(); }
  void setControlSize(ControlSize size);

  Size intrinsicContentSize() const override;
  void drawRect(const Rect& dirtyRect) override;

  // --- the keyboard ---
  // Whether Tab may give the control the keyboard focus; its window keeps
  // which control has it (Window::firstResponder).
  virtual bool acceptsFirstResponder() const { return false; }
  // A key pressed while the control has the focus; true when it acted on it.
  virtual bool keyDown(const KeyEvent& event);
  // Acts as a click does: sends the action.
  virtual void performClick();
  // Tab goes from this control to that one (when it is shown); the window
  // follows these links from the first control no other links to.
  std::shared_ptr<Control> nextKeyView() const { return nextKeyView_.lock(); }
  void setNextKeyView(const std::shared_ptr<Control>& next) { nextKeyView_ = next; }
  // Keys that click the control whichever control has the focus, as long as
  // it is shown (the media keys, for the transport buttons).
  const std::vector<KeyEvent::Key>& keyEquivalents() const { return keyEquivalents_; }
  void setKeyEquivalents(std::vector<KeyEvent::Key> keys) { keyEquivalents_ = std::move(keys); }
  bool performKeyEquivalent(const KeyEvent& event);
  // Whether the control has its window's keyboard focus now.
  bool hasKeyboardFocus() const;

  // --- screen readers ---
  // What a screen reader calls the control.
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
  // What a screen reader reads for the value in place of the number (a
  // slider reading a time); asked afresh each time, empty when unset.
  std::string accessibilityValueDescription() const {
    return valueDescription_ ? valueDescription_() : std::string();
  }
  void setAccessibilityValueDescriptionProvider(std::function<std::string()> provider) {
    valueDescription_ = std::move(provider);
  }

 protected:
  // Where the focus ring goes, in the control's own coordinates.
  virtual Rect focusRingRect() const { return bounds(); }
  virtual double focusRingRadius(const Rect& rect) const;
  // A rounded ring drawn over the control while it has the focus.
  void drawFocusRing(const Rect& rect);

 private:
  void checkTargetAndAction() const;

  mutable std::shared_ptr<Cell> cell_;
  mutable bool cellKnowsControl_ = false;
  std::weak_ptr<void> target_;
  const std::type_info* targetType_ = nullptr;
  const std::type_info* actionType_ = nullptr;
  std::function<void(void*, const Sender&)> action_;
  std::weak_ptr<Control> nextKeyView_;
  std::vector<KeyEvent::Key> keyEquivalents_;
  std::string accessibilityLabel_;
  std::function<std::string()> valueDescription_;
};

}  // namespace appkit
