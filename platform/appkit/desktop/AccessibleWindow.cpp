#include "platform/appkit/desktop/AccessibleWindow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#include <QGuiApplication>

#include "platform/appkit/View.h"
#include "platform/appkit/controls/Control.h"
#include "platform/appkit/desktop/AccessibleView.h"
#include "platform/appkit/desktop/MenuWindow.h"
#include "platform/appkit/desktop/Window.h"
#include "platform/appkit/desktop/WindowSurface.h"

namespace appkit {

namespace {
// Views whose middles lie this close in height are read as one row.
constexpr double kRowTolerance = 6.0;

QAccessibleInterface* makeAccessible(const QString&, QObject* object) {
  if (auto* surface = qobject_cast<QWindow*>(object)) {
    if (auto* ours = dynamic_cast<WindowSurface*>(surface)) return new AccessibleWindow(ours);
  }
  return nullptr;
}

Point middleInWindow(const View& view) {
  const Rect own = view.bounds();
  return view.convertPointToView(Point{own.midX(), own.midY()}, nullptr);
}
}  // namespace

AccessibleWindow::AccessibleWindow(WindowSurface* surface) : surface_(surface) {}

void AccessibleWindow::installAccessibleWindows() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(&makeAccessible); });
}

bool AccessibleWindow::isValid() const {
  return !surface_.isNull();
}

QObject* AccessibleWindow::object() const {
  return surface_.data();
}

QWindow* AccessibleWindow::window() const {
  return surface_.data();
}

std::vector<std::shared_ptr<View>> AccessibleWindow::shownViews() const {
  std::vector<std::shared_ptr<View>> found;
  if (!surface_) return found;
  const auto content = surface_->owner().contentView();
  std::function<void(const std::shared_ptr<View>&)> walk = [&](const std::shared_ptr<View>& view) {
    if (view->isHidden()) return;
    if (AccessibleView::describes(*view)) found.push_back(view);
    for (const auto& subview : view->subviews()) walk(subview);
  };
  if (content) walk(content);

  // Reading order: by height first, then rows from the left.
  std::vector<std::pair<Point, std::shared_ptr<View>>> placed;
  placed.reserve(found.size());
  for (const auto& view : found) placed.emplace_back(middleInWindow(*view), view);
  std::stable_sort(placed.begin(), placed.end(),
                   [](const auto& a, const auto& b) { return a.first.y < b.first.y; });
  for (std::size_t start = 0; start < placed.size();) {
    std::size_t end = start + 1;
    while (end < placed.size() && placed[end].first.y - placed[start].first.y <= kRowTolerance) {
      ++end;
    }
    std::stable_sort(placed.begin() + std::ptrdiff_t(start), placed.begin() + std::ptrdiff_t(end),
                     [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
    start = end;
  }
  std::vector<std::shared_ptr<View>> ordered;
  ordered.reserve(placed.size());
  for (auto& entry : placed) ordered.push_back(std::move(entry.second));
  return ordered;
}

AccessibleView* AccessibleWindow::accessibleFor(const std::shared_ptr<View>& view) const {
  if (!view || !surface_) return nullptr;
  const auto known = made_.find(view.get());
  if (known != made_.end()) {
    auto* existing = static_cast<AccessibleView*>(QAccessible::accessibleInterface(known->second));
    if (existing && existing->view() == view) return existing;
    made_.erase(known);  // a view gone, and another made at its address
  }
  auto* made = new AccessibleView(view, surface_.data());
  made_[view.get()] = QAccessible::registerAccessibleInterface(made);
  return made;
}

void AccessibleWindow::forgetGoneViews() const {
  for (auto it = made_.begin(); it != made_.end();) {
    auto* existing = static_cast<AccessibleView*>(QAccessible::accessibleInterface(it->second));
    if (existing && existing->view()) {
      ++it;
      continue;
    }
    if (existing) QAccessible::deleteAccessibleInterface(it->second);
    it = made_.erase(it);
  }
}

void AccessibleWindow::announceChanges() {
  if (!QAccessible::isActive() || !surface_) return;
  forgetGoneViews();
  if (const QString description = text(QAccessible::Description); description != description_) {
    description_ = description;
    QAccessibleEvent described(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
  }
  std::map<const View*, Seen> now;
  for (const auto& view : shownViews()) {
    AccessibleView* accessible = accessibleFor(view);
    Seen seen{accessible->text(QAccessible::Name), accessible->text(QAccessible::Value),
              accessible->currentValue().toDouble(), bool(accessible->state().focused)};
    const auto before = seen_.find(view.get());
    if (before == seen_.end()) {
      QAccessibleEvent shown(accessible, QAccessible::ObjectShow);
      QAccessible::updateAccessibility(&shown);
    } else {
      if (before->second.name != seen.name) {
        QAccessibleEvent named(accessible, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
      }
      if (before->second.number != seen.number || before->second.value != seen.value) {
        QAccessibleValueChangeEvent changed(accessible, seen.number);
        QAccessible::updateAccessibility(&changed);
      }
    }
    if (seen.focused && (before == seen_.end() || !before->second.focused)) {
      QAccessibleEvent focus(accessible, QAccessible::Focus);
      QAccessible::updateAccessibility(&focus);
    }
    now.emplace(view.get(), std::move(seen));
  }
  for (const auto& [view, seen] : seen_) {
    if (now.count(view)) continue;
    const auto known = made_.find(view);
    if (known == made_.end()) continue;
    if (auto* accessible = QAccessible::accessibleInterface(known->second)) {
      QAccessibleEvent hidden(accessible, QAccessible::ObjectHide);
      QAccessible::updateAccessibility(&hidden);
    }
  }
  seen_ = std::move(now);
}

QAccessibleInterface* AccessibleWindow::focusChild() const {
  if (!surface_) return nullptr;
  const auto focused = surface_->owner().firstResponder();
  if (!focused || focused->isHiddenOrHasHiddenAncestor()) return nullptr;
  return accessibleFor(focused);
}

QAccessibleInterface* AccessibleWindow::childAt(int x, int y) const {
  for (const auto& view : shownViews()) {
    AccessibleView* accessible = accessibleFor(view);
    if (accessible->rect().contains(x, y)) return accessible;
  }
  return nullptr;
}

QAccessibleInterface* AccessibleWindow::parent() const {
  return QAccessible::queryAccessibleInterface(qApp);
}

QAccessibleInterface* AccessibleWindow::openMenu() const {
  const MenuWindow* menu = surface_ ? surface_->owner().shownMenu() : nullptr;
  return menu ? menu->accessibleMenu() : nullptr;
}

QAccessibleInterface* AccessibleWindow::child(int index) const {
  const auto views = shownViews();
  // The open menu comes after the views.
  if (index == static_cast<int>(views.size())) return openMenu();
  if (index < 0 || index > static_cast<int>(views.size())) return nullptr;
  return accessibleFor(views[std::size_t(index)]);
}

int AccessibleWindow::childCount() const {
  return static_cast<int>(shownViews().size()) + (openMenu() ? 1 : 0);
}

int AccessibleWindow::indexOfChild(const QAccessibleInterface* child) const {
  const auto views = shownViews();
  if (child && child == openMenu()) return static_cast<int>(views.size());
  const auto* ours = dynamic_cast<const AccessibleView*>(child);
  if (!ours) return -1;
  const auto at = std::find(views.begin(), views.end(), ours->view());
  return at == views.end() ? -1 : static_cast<int>(at - views.begin());
}

QString AccessibleWindow::text(QAccessible::Text t) const {
  if (!surface_) return {};
  switch (t) {
    case QAccessible::Name:
      return surface_->title();
    case QAccessible::Description:
      return QString::fromStdString(surface_->owner().accessibilityDescription());
    default:
      return {};
  }
}

QRect AccessibleWindow::rect() const {
  return surface_ ? QRect(surface_->mapToGlobal(QPoint(0, 0)), surface_->size()) : QRect();
}

QAccessible::State AccessibleWindow::state() const {
  QAccessible::State state;
  if (!surface_ || !surface_->isVisible()) {
    state.invisible = true;
    return state;
  }
  state.active = surface_->isActive();
  return state;
}

}  // namespace appkit
