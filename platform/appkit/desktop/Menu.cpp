/*
 * Keeps a highlight over a list of items and moves it by index or by key. Both highlightItem and
 * nextFrom refuse separators, so highlighted_ is either empty or a valid index of an item that can
 * be chosen. handleKey changes nothing but the highlight and reports the outcome, leaving closing
 * and running to the caller.
 */
#include "platform/appkit/desktop/Menu.h"

namespace appkit {

Menu::Menu(std::vector<MenuItem> items) : items_(std::move(items)) {}

void Menu::highlightItem(std::optional<std::size_t> index) {
  const bool usable = index && *index < items_.size() && !items_[*index].isSeparator();
  highlighted_ = usable ? index : std::nullopt;
}

void Menu::highlightFirstItem() {
  highlighted_ = nextFrom(std::nullopt, 1);
}

std::optional<std::size_t> Menu::nextFrom(std::optional<std::size_t> from, int step) const {
  const auto count = static_cast<long>(items_.size());
  if (count == 0) return std::nullopt;
  // From none, Down starts at the first item and Up at the last.
  long at = from ? static_cast<long>(*from) : (step > 0 ? -1 : count);
  // At most one full round: a lone usable item is found again, and a menu of separators alone
  // gives none.
  for (long tried = 0; tried < count; ++tried) {
    // In C++ a negative % stays negative, hence the added count: with 4 items, Up from 0 gives (-1
    // + 4) % 4 = 3.
    at = ((at + step) % count + count) % count;
    if (!items_[static_cast<std::size_t>(at)].isSeparator()) return static_cast<std::size_t>(at);
  }
  return std::nullopt;
}

Menu::KeyOutcome Menu::handleKey(KeyEvent::Key key) {
  using Key = KeyEvent::Key;
  switch (key) {
    case Key::Down:
    case Key::Up:
      highlighted_ = nextFrom(highlighted_, key == Key::Down ? 1 : -1);
      return KeyOutcome::Moved;
    case Key::Home:
      highlighted_ = nextFrom(std::nullopt, 1);
      return KeyOutcome::Moved;
    case Key::End:
      highlighted_ = nextFrom(std::nullopt, -1);
      return KeyOutcome::Moved;
    case Key::Return:
    case Key::Space:
      return highlighted_ ? KeyOutcome::Chosen : KeyOutcome::Ignored;
    case Key::Escape:
    case Key::ContextMenu:
      return KeyOutcome::Closed;
    default:
      return KeyOutcome::Ignored;
  }
}

}  // namespace appkit
