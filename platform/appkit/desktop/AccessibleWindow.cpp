/*
 * Builds the accessible tree of a window that draws its own views, and turns changes between calls
 * into events. Queries about children walk the content tree afresh through shownViews(), and
 * accessibleFor() maps a view to a registered accessible whose id is kept in made_.
 * announceChanges() compares the shown views with seen_, sends the differences and then replaces
 * it. The keys of both maps are raw addresses used for lookup and not dereferenced; the weak
 * pointer inside the accessible tells whether a view still lives.
 */
#include "platform/appkit/desktop/AccessibleWindow.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#include <QGuiApplication>

#include "platform/appkit/View.h"
#include "platform/appkit/controls/Control.h"
#include "platform/appkit/controls/Slider.h"
#include "platform/appkit/desktop/AccessibleNotice.h"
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
    // A hidden view ends the walk for its whole subtree, while a view that is listed still has its
    // subviews walked.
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
  // A row is measured from its first view, not from the one before, so rows cannot creep: middles
  // at 100, 105 and 109 give one row of 100 and 105 and a new one at 109. A tolerance inside the
  // comparison itself would not be transitive, which std::stable_sort requires.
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
  // Registering hands the accessible to Qt, which keeps it until deleteAccessibleInterface();
  // made_ holds only the id.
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
    // Deleted while the entry still holds the id; erase() then gives the next entry to look at.
    if (existing) QAccessible::deleteAccessibleInterface(it->second);
    it = made_.erase(it);
  }
}

AccessibleWindow::Seen AccessibleWindow::observe(AccessibleView& accessible) const {
  const auto slider = std::dynamic_pointer_cast<Slider>(accessible.view());
  // Without a slider both the number and userChanges are 0, so a new value on a focused button
  // counts as not made by the user and is held back.
  return Seen{accessible.text(QAccessible::Name), accessible.text(QAccessible::Value),
              accessible.currentValue().toDouble(), bool(accessible.state().focused),
              slider ? slider->userChanges() : 0};
}

void AccessibleWindow::announceChanges(const Teller& teller) {
  if (!surface_) return;
  forgetGoneViews();
  // Teller takes an lvalue reference, to which a temporary event cannot bind; inside this wrapper
  // the event has a name.
  const auto tell = [&teller](QAccessibleEvent&& event) { teller(event); };

  const bool active = surface_->isActive();
  const QString name = text(QAccessible::Name);
  // On the first call toldName_ is empty, so the name is only remembered and not told as a change.
  if (toldName_ && *toldName_ != name) {
    tell(QAccessibleEvent(this, QAccessible::NameChanged));
    // What the window shows changed while the user is at it (a new track):
    // said once, as the bridge's name change cannot be.
    if (active && !contentName().empty()) {
      AccessibleNotice* speaking = notice();
      speaking->setWords(name);
      tell(QAccessibleEvent(speaking, QAccessible::ObjectShow));
    }
  }
  toldName_ = name;
  // Worked out before wasActive_ is overwritten. That starts false, so a window active at the
  // first call counts as just activated.
  const bool activated = active && !wasActive_;
  wasActive_ = active;

  if (const QString description = text(QAccessible::Description); description != description_) {
    description_ = description;
    tell(QAccessibleEvent(this, QAccessible::DescriptionChanged));
  }

  std::map<const View*, Seen> now;
  // A control that loses the focus is told of after the one that takes it,
  // so that a screen reader, already at the new one, does not speak it.
  std::vector<std::pair<AccessibleView*, Seen>> leftBehind;
  for (const auto& view : shownViews()) {
    AccessibleView* accessible = accessibleFor(view);
    Seen seen = observe(*accessible);
    const auto before = seen_.find(view.get());
    // On the first call seen_ is empty, so every shown view goes this way. Its value gets no event
    // of its own; it is stored as what the next call compares with.
    if (before == seen_.end()) {
      tell(QAccessibleEvent(accessible, QAccessible::ObjectShow));
      if (seen.focused) tell(QAccessibleEvent(accessible, QAccessible::Focus));
      now.emplace(view.get(), std::move(seen));
      continue;
    }
    const Seen& told = before->second;
    if (told.name != seen.name) tell(QAccessibleEvent(accessible, QAccessible::NameChanged));
    const bool valueMoved = told.value != seen.value || told.number != seen.number;
    // At it still: focused now and before, in a window active before too
    // (a control focused anew, or in a window just activated, is told of
    // first and read then).
    const bool attended = active && !activated && seen.focused && told.focused;
    // Storing the told value keeps the difference alive: with 10 told and playback at 11, then 12,
    // seen_ still says 10. If the user then moves it to 17, userChanges differs and 17 is told; if
    // the focus leaves at 12 instead, 12 is told.
    if (valueMoved && attended && seen.userChanges == told.userChanges) {
      seen.value = told.value;  // kept back, told later
      seen.number = told.number;
    } else if (valueMoved && told.focused && !seen.focused) {
      leftBehind.emplace_back(accessible, told);
    } else if (valueMoved) {
      tellValue(teller, accessible, told, seen);
    }
    // Stays below the value events, so that a control gaining the focus has its changed value told
    // before the focus is.
    if (seen.focused && (!told.focused || activated)) {
      tell(QAccessibleEvent(accessible, QAccessible::Focus));
    }
    now.emplace(view.get(), std::move(seen));
  }
  for (const auto& [accessible, told] : leftBehind) {
    // The lookup in now finds an entry because the view was put there in the same pass that queued
    // it here.
    tellValue(teller, accessible, told, now.at(accessible->view().get()));
  }
  for (const auto& [view, seen] : seen_) {
    if (now.count(view)) continue;
    // A destroyed view lost its entry in forgetGoneViews() above, so hide events go to views that
    // live on but are no longer shown.
    const auto known = made_.find(view);
    if (known == made_.end()) continue;
    if (auto* accessible = QAccessible::accessibleInterface(known->second)) {
      tell(QAccessibleEvent(accessible, QAccessible::ObjectHide));
    }
  }
  // Replaced only at the end, since told refers into seen_ during the loop above.
  seen_ = std::move(now);
}

void AccessibleWindow::tellValue(const Teller& tell, AccessibleView* accessible, const Seen& told,
                                 const Seen& now) {
  // The value event goes out when either form changed, the description event only for the words: a
  // move from 30.2 to 30.6 that reads 0:30 both times sends the first alone.
  if (told.number != now.number || told.value != now.value) {
    QAccessibleValueChangeEvent changed(accessible, now.number);
    tell(changed);
  }
  // Qt's bridge carries no value text: the description carries it, and its
  // change lets screen readers drop the one they keep.
  if (told.value != now.value) {
    QAccessibleEvent described(accessible, QAccessible::DescriptionChanged);
    tell(described);
  }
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
  // With 3 views, indexes 0 to 2 are views, 3 is the menu or null, and 4 is null. childCount() and
  // indexOfChild() count the same way and must change together with this.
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
  // Without the check for null, a null child would equal openMenu() while no menu is open and be
  // given an index.
  if (child && child == openMenu()) return static_cast<int>(views.size());
  const auto* ours = dynamic_cast<const AccessibleView*>(child);
  if (!ours) return -1;
  const auto at = std::find(views.begin(), views.end(), ours->view());
  return at == views.end() ? -1 : static_cast<int>(at - views.begin());
}

AccessibleNotice* AccessibleWindow::notice() {
  // noticeId_ starts at 0, which finds no accessible, so the first call makes one and later calls
  // reuse it with new words.
  if (auto* made = static_cast<AccessibleNotice*>(QAccessible::accessibleInterface(noticeId_))) {
    return made;
  }
  auto* made = new AccessibleNotice(surface_.data());
  noticeId_ = QAccessible::registerAccessibleInterface(made);
  return made;
}

std::string AccessibleWindow::contentName() const {
  std::string name;
  if (!surface_) return name;
  std::function<void(const View&)> walk = [&](const View& view) {
    if (view.isHidden()) return;
    name = view.accessibilityWindowName();
    // The first name found stops the loops at every level: if A is unnamed and its first subview
    // answers Song, A's next sibling is not asked. A hidden view leaves name empty, so the search
    // goes on past it.
    for (auto it = view.subviews().begin(); name.empty() && it != view.subviews().end(); ++it) {
      walk(**it);
    }
  };
  if (const auto content = surface_->owner().contentView()) walk(*content);
  return name;
}

QString AccessibleWindow::text(QAccessible::Text t) const {
  if (!surface_) return {};
  switch (t) {
    case QAccessible::Name: {
      const std::string name = contentName();
      return name.empty() ? surface_->title()
                          : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }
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
