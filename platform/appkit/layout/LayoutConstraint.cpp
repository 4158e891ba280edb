/*
 * Builds, checks, edits and describes constraints that tie one view's attribute to another view's,
 * or a size to a constant. The factory rejects meaningless combinations, and setActive then puts
 * the constraint on a view that covers both items. Changes to the constant or priority are stored
 * first, then reported to the engine if there is one, and the holding view is marked for layout.
 * Errors are thrown as std::logic_error with the constraint's description in the message.
 */
#include "platform/appkit/layout/LayoutConstraint.h"

#include <cmath>
#include <stdexcept>

#include "platform/appkit/View.h"
#include "platform/appkit/ViewNaming.h"
#include "platform/appkit/layout/LayoutEngine.h"
#include "platform/appkit/layout/LayoutText.h"

namespace appkit {
namespace {

enum class Axis { None, Horizontal, Vertical };

// Leading and trailing count as horizontal, like left and right, so any of these can be related to
// each other or to centerX. Only NotAnAttribute gives None.
Axis axisOf(LayoutAttribute attribute) {
  switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Right:
    case LayoutAttribute::Leading:
    case LayoutAttribute::Trailing:
    case LayoutAttribute::Width:
    case LayoutAttribute::CenterX:
      return Axis::Horizontal;
    case LayoutAttribute::Top:
    case LayoutAttribute::Bottom:
    case LayoutAttribute::Height:
    case LayoutAttribute::CenterY:
      return Axis::Vertical;
    case LayoutAttribute::NotAnAttribute:
      break;
  }
  return Axis::None;
}

// Sizes are told apart from positions because they follow different rules: a size may stand alone
// against a constant and may cross axes, a position may do neither.
bool isSize(LayoutAttribute attribute) {
  return attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
}

// NotAnAttribute needs a name too, since description() also runs on constraints that are being
// rejected.
const char* attributeName(LayoutAttribute attribute) {
  switch (attribute) {
    case LayoutAttribute::Left:
      return "left";
    case LayoutAttribute::Right:
      return "right";
    case LayoutAttribute::Top:
      return "top";
    case LayoutAttribute::Bottom:
      return "bottom";
    case LayoutAttribute::Leading:
      return "leading";
    case LayoutAttribute::Trailing:
      return "trailing";
    case LayoutAttribute::Width:
      return "width";
    case LayoutAttribute::Height:
      return "height";
    case LayoutAttribute::CenterX:
      return "centerX";
    case LayoutAttribute::CenterY:
      return "centerY";
    case LayoutAttribute::NotAnAttribute:
      break;
  }
  return "notAnAttribute";
}

// Each install gets the next number, so an engine built later adds the
// constraints in the order they were installed, as an engine that was there
// all along did; the same constraint then gives way in a conflict.
std::uint64_t nextInstallOrder = 0;

}  // namespace

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(
    const std::shared_ptr<View>& view1, LayoutAttribute attr1, LayoutRelation relation,
    const std::shared_ptr<View>& view2, LayoutAttribute attr2, double multiplier, double constant) {
  // The fields are filled in before any check, because fail() calls description(), which reads
  // them. A rejected constraint is released when the exception leaves, before any view has seen
  // it.
  auto constraint = std::shared_ptr<LayoutConstraint>(new LayoutConstraint());
  constraint->firstItem_ = view1;
  constraint->secondItem_ = view2;
  constraint->firstAttribute_ = attr1;
  constraint->secondAttribute_ = attr2;
  constraint->relation_ = relation;
  constraint->multiplier_ = multiplier;
  constraint->constant_ = constant;

  auto fail = [&](const std::string& why) {
    throw std::logic_error("invalid layout constraint " + constraint->description() + ": " + why);
  };
  if (!view1) fail("it has no first item");
  if (attr1 == LayoutAttribute::NotAnAttribute) fail("its first attribute is notAnAttribute");
  if (!std::isfinite(multiplier) || !std::isfinite(constant)) {
    fail("its multiplier and constant must be finite");
  }
  if (!view2) {
    if (attr2 != LayoutAttribute::NotAnAttribute) {
      fail("a second attribute needs a second item");
    }
    if (!isSize(attr1)) fail("a position can only be related to another view's position");
  } else {
    if (attr2 == LayoutAttribute::NotAnAttribute) fail("a second item needs a second attribute");
    if (isSize(attr1) != isSize(attr2)) fail("a position cannot be related to a size");
    // Sizes skip the axis check, so width == height * 2 is accepted as an aspect ratio, while left
    // == top throws.
    if (!isSize(attr1) && axisOf(attr1) != axisOf(attr2)) {
      fail("a horizontal position cannot be related to a vertical one");
    }
  }
  return constraint;
}

// engine_ is used here without further checks, so it must be null or point to an engine that is
// still alive.
LayoutConstraint::~LayoutConstraint() {
  if (engine_) engine_->uninstall(*this);
}

// Setting the same value returns early and costs neither engine work nor a layout pass. A
// constraint with no engine or holder just stores the number.
void LayoutConstraint::setConstant(double constant) {
  if (constant == constant_) return;
  constant_ = constant;
  if (engine_) engine_->constantChanged(*this);
  if (auto view = holder()) view->setNeedsLayout(true);
}

void LayoutConstraint::setPriority(float priority) {
  checkLayoutPriority(priority, [this] { return "priority of the constraint " + description(); });
  if (priority == priority_) return;
  auto view = holder();
  // Only a constraint with a holder is bound by this; before installation the priority may cross
  // the required threshold freely. The check comes before the assignment, so a throw leaves the
  // old priority in place.
  if (view && (priority >= kLayoutPriorityRequired) != (priority_ >= kLayoutPriorityRequired)) {
    throw std::logic_error(
        "cannot change the priority of the installed constraint " + description() + " from " +
        layoutNumberText(priority_) + " to " + layoutNumberText(priority) + " (installed on " +
        describeView(view.get()) +
        "): a constraint cannot change between required and optional once installed");
  }
  priority_ = priority;
  if (engine_) engine_->priorityChanged(*this);
  if (view) view->setNeedsLayout(true);
}

// Asking for the current state does nothing. Both directions pass shared_from_this(), so the
// constraint must be owned by a shared_ptr, which also keeps it alive during the removal call if
// the view held the last other reference.
void LayoutConstraint::setActive(bool active) {
  if (active == isActive()) return;
  if (!active) {
    holder()->removeConstraint(shared_from_this());
    return;
  }
  auto first = firstItem();
  auto second = secondItem();
  // A missing second view is normal for a constant size, whose second attribute is NotAnAttribute.
  // With any other second attribute it means the view has gone since creation.
  if (!first || (!second && secondAttribute_ != LayoutAttribute::NotAnAttribute)) {
    throw std::logic_error("cannot activate the constraint " + description() +
                           ": one of its views no longer exists");
  }
  // A constraint between two views goes on an ancestor they share; a constant size goes on its own
  // view.
  auto ancestor = second ? first->ancestorSharedWithView(*second) : first;
  if (!ancestor) {
    throw std::logic_error("cannot activate the constraint " + description() + ": its views " +
                           describeView(first.get()) + " and " + describeView(second.get()) +
                           " have no common ancestor");
  }
  ancestor->addConstraint(shared_from_this());
}

std::string LayoutConstraint::description() const {
  auto first = firstItem();
  auto second = secondItem();
  std::string text = describeView(first.get()) + "." + attributeName(firstAttribute_);
  text += relation_ == LayoutRelation::Equal             ? " == "
          : relation_ == LayoutRelation::LessThanOrEqual ? " <= "
                                                         : " >= ";
  // The attribute is tested as well as the view, so a constraint whose second view is gone still
  // reads as a relation between two items.
  const bool hasSecond = second || secondAttribute_ != LayoutAttribute::NotAnAttribute;
  if (hasSecond) {
    text += describeView(second.get()) + "." + attributeName(secondAttribute_);
    // A multiplier of 1 and a constant of 0 are left out, and a constant of -8 is written as minus
    // 8. Without a second item the constant is written even when it is 0.
    if (multiplier_ != 1.0) text += " * " + layoutNumberText(multiplier_);
    if (constant_ > 0) text += " + " + layoutNumberText(constant_);
    if (constant_ < 0) text += " - " + layoutNumberText(-constant_);
  } else {
    text += layoutNumberText(constant_);
  }
  if (priority_ < kLayoutPriorityRequired) text += " @" + layoutNumberText(priority_);
  return text;
}

// The counter starts at 0 and has no lock, so calls must not overlap on different threads.
std::uint64_t LayoutConstraint::takeInstallOrder() {
  return nextInstallOrder++;
}

}  // namespace appkit
