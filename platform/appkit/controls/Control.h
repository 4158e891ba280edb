#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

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

 private:
  void checkTargetAndAction() const;

  mutable std::shared_ptr<Cell> cell_;
  mutable bool cellKnowsControl_ = false;
  std::weak_ptr<void> target_;
  const std::type_info* targetType_ = nullptr;
  const std::type_info* actionType_ = nullptr;
  std::function<void(void*, const Sender&)> action_;
};

}  // namespace appkit
