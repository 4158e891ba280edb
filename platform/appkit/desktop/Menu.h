#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/appkit/KeyEvent.h"
#include "platform/appkit/desktop/MenuItem.h"

namespace appkit {

// A menu's items and the one the keyboard or the pointer stands on, with
// what the keys do: the arrows move (round the ends), Home and End go to the
// ends, Return and Space choose, Escape closes. Separators are passed over.
// It knows no window: MenuWindow shows it.
class Menu {
 public:
  // What a key did.
  enum class KeyOutcome { Ignored, Moved, Chosen, Closed };

  explicit Menu(std::vector<MenuItem> items = {});

  const std::vector<MenuItem>& items() const { return items_; }
  // The index of the highlighted item; none while none is.
  std::optional<std::size_t> highlightedIndex() const { return highlighted_; }
  // None, or an item that is no separator; anything else highlights none.
  void highlightItem(std::optional<std::size_t> index);
  void highlightFirstItem();

  // Chosen: the highlighted item is the one to act on (the caller closes
  // the menu first, then runs its action).
  KeyOutcome handleKey(KeyEvent::Key key);

 private:
  // The next item that can be highlighted from `from` in `step`'s direction,
  // round the ends; none when there is none.
  std::optional<std::size_t> nextFrom(std::optional<std::size_t> from, int step) const;

  std::vector<MenuItem> items_;
  std::optional<std::size_t> highlighted_;
};

}  // namespace appkit
