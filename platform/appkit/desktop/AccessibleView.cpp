/*
 * Translates one Button, Slider or TextField into a role, texts, a state, a screen rectangle and
 * actions. Queries lock the weak view pointer first, and a view that is gone gives empty or
 * default answers. The role decides which extra interface is offered: actions for a button, values
 * for a slider. Slider numbers pass through readingOf(), so value, range and step share one scale,
 * and a value set from outside is converted back with the same factor.
 */
#include "platform/appkit/desktop/AccessibleView.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/appkit/View.h"
#include "platform/appkit/controls/Button.h"
#include "platform/appkit/controls/Slider.h"
#include "platform/appkit/controls/TextField.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/drawing/DisplayText.h"
#include "platform/foundation/RunLoop.h"

namespace appkit {

namespace {
// The slider's arrow step, as a screen reader reads it.
constexpr double kStepShare = 0.01;

// The slider's value as a screen reader reads it: on a span of its own (a
// track's length) when the slider gives one and its range is not empty.
struct Reading {
  std::optional<double> span;
  double perValue = 1.0;  // read units per unit of the slider's value
};
Reading readingOf(const Slider& slider) {
  const auto span = slider.accessibilityValueSpan();
  const double range = slider.maxValue() - slider.minValue();
  // Written as !(x > 0.0) so that NaN fails too. The default Reading has no span, and callers then
  // use the slider's own values. With minimum 10, maximum 20 and span 300, perValue is 30.
  if (!span || !(*span > 0.0) || !std::isfinite(*span) || !(range > 0.0)) return {};
  return {span, *span / range};
}

QString qstring(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

AccessibleView::AccessibleView(const std::shared_ptr<View>& view, QWindow* surface)
    : view_(view), surface_(surface) {}

// role() calls whatever is neither Button nor Slider static text, so a kind added here needs its
// own case there unless that role suits it.
bool AccessibleView::describes(const View& view) {
  return dynamic_cast<const Button*>(&view) || dynamic_cast<const Slider*>(&view) ||
         dynamic_cast<const TextField*>(&view);
}

bool AccessibleView::isValid() const {
  const auto shown = view();
  return shown && surface_ && shown->window();
}

QAccessibleInterface* AccessibleView::parent() const {
  return surface_ ? QAccessible::queryAccessibleInterface(surface_.data()) : nullptr;
}

QString AccessibleView::text(QAccessible::Text t) const {
  const auto shown = view();
  if (!shown) return {};
  // A text field gives a name only; its value and description stay empty.
  if (const auto* field = dynamic_cast<const TextField*>(shown.get())) {
    // Cut as its tooltip is: the bus carries no megabyte titles.
    return t == QAccessible::Name ? qstring(readableText(field->accessibilityLabel())) : QString();
  }
  const auto* control = dynamic_cast<const Control*>(shown.get());
  if (!control) return {};
  switch (t) {
    case QAccessible::Name:
      return qstring(control->accessibilityLabel());
    // The bridge carries no value text; the description carries it too.
    case QAccessible::Value:
    case QAccessible::Description:
      return qstring(control->accessibilityValueDescription());
    default:
      return {};
  }
}

QRect AccessibleView::rect() const {
  const auto shown = view();
  if (!shown || !surface_) return {};
  const Rect own = shown->bounds();
  // Two opposite corners are converted and the smaller x and y taken, so the result holds even if
  // the conversion turns an axis over: (10, 50) and (110, 20) give the top left (10, 20).
  const Point a = shown->convertPointToView(Point{own.minX(), own.minY()}, nullptr);
  const Point b = shown->convertPointToView(Point{own.maxX(), own.maxY()}, nullptr);
  const QPoint topLeft = surface_->mapToGlobal(
      QPoint(static_cast<int>(std::min(a.x, b.x)), static_cast<int>(std::min(a.y, b.y))));
  return QRect(topLeft, QSize(static_cast<int>(own.width()), static_cast<int>(own.height())));
}

QAccessible::Role AccessibleView::role() const {
  const auto shown = view();
  // A view that is gone is a null pointer, for which both casts give null, so it ends as static
  // text and interface_cast() offers nothing.
  if (dynamic_cast<const Button*>(shown.get())) return QAccessible::Button;
  if (dynamic_cast<const Slider*>(shown.get())) return QAccessible::Slider;
  return QAccessible::StaticText;
}

QAccessible::State AccessibleView::state() const {
  QAccessible::State state;
  const auto shown = view();
  if (!shown || shown->isHiddenOrHasHiddenAncestor()) {
    state.invisible = true;
    return state;
  }
  if (const auto* control = dynamic_cast<const Control*>(shown.get())) {
    state.focusable = control->acceptsFirstResponder();
    state.focused = control->hasKeyboardFocus();
  } else {
    state.readOnly = true;
  }
  return state;
}

void* AccessibleView::interface_cast(QAccessible::InterfaceType type) {
  // The casts below name the exact base because each base sits at its own address in this object,
  // and the caller turns the void pointer straight back into that type.
  const QAccessible::Role kind = role();
  if (type == QAccessible::ActionInterface && kind == QAccessible::Button) {
    return static_cast<QAccessibleActionInterface*>(this);
  }
  if (type == QAccessible::ValueInterface && kind == QAccessible::Slider) {
    return static_cast<QAccessibleValueInterface*>(this);
  }
  return nullptr;
}

QStringList AccessibleView::actionNames() const {
  return role() == QAccessible::Button ? QStringList{pressAction()} : QStringList{};
}

void AccessibleView::doAction(const QString& actionName) {
  if (actionName != pressAction()) return;
  // The shared pointer keeps the button alive through the click, even if the click takes it out of
  // the window.
  const auto button = std::dynamic_pointer_cast<Button>(view());
  if (!button || button->isHiddenOrHasHiddenAncestor()) return;
  // A delivery, so that the window draws what the press changed.
  foundation::RunLoop::deliver([&] { button->performClick(); });
}

QVariant AccessibleView::currentValue() const {
  const auto slider = std::dynamic_pointer_cast<Slider>(view());
  if (!slider) return {};
  const Reading reading = readingOf(*slider);
  // Distance from the minimum in span units: value 12 on a range of 10 to 20 with span 300 reads
  // as 60.
  return reading.span ? (slider->doubleValue() - slider->minValue()) * reading.perValue
                      : slider->doubleValue();
}

void AccessibleView::setCurrentValue(const QVariant& value) {
  const auto slider = std::dynamic_pointer_cast<Slider>(view());
  bool number = false;
  const double wanted = value.toDouble(&number);
  if (!slider || !number || slider->isHiddenOrHasHiddenAncestor()) return;
  const Reading reading = readingOf(*slider);
  // The inverse of currentValue(): 150 on that same span becomes 10 + 150 / 30 = 15. The target is
  // not clamped here.
  const double target = reading.span ? slider->minValue() + wanted / reading.perValue : wanted;
  foundation::RunLoop::deliver([&] { slider->moveValueTo(target); });
}

QVariant AccessibleView::maximumValue() const {
  const auto slider = std::dynamic_pointer_cast<Slider>(view());
  if (!slider) return {};
  const Reading reading = readingOf(*slider);
  return reading.span ? *reading.span : slider->maxValue();
}

QVariant AccessibleView::minimumValue() const {
  const auto slider = std::dynamic_pointer_cast<Slider>(view());
  if (!slider) return {};
  return readingOf(*slider).span ? 0.0 : slider->minValue();
}

QVariant AccessibleView::minimumStepSize() const {
  const auto slider = std::dynamic_pointer_cast<Slider>(view());
  if (!slider) return {};
  const Reading reading = readingOf(*slider);
  // One hundredth of the scale that is read: 3 on a span of 300, or 0.1 on a plain range of 10.
  return kStepShare * (reading.span ? *reading.span : slider->maxValue() - slider->minValue());
}

}  // namespace appkit
