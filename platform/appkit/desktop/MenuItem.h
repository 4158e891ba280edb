#pragma once

#include <functional>
#include <string>

namespace appkit {

// One line of a menu: a command, a setting shown with a check mark when it
// is on, or a line between groups. The title is plain text, never markup.
struct MenuItem {
  enum class Kind { Command, Check, Separator };

  Kind kind = Kind::Command;
  std::string title;
  // Check items: whether the mark shows.
  bool checked = false;
  // Run once the menu has closed; empty for a separator.
  std::function<void()> action;

  static MenuItem command(std::string title, std::function<void()> action) {
    return {Kind::Command, std::move(title), false, std::move(action)};
  }
  static MenuItem check(std::string title, bool checked, std::function<void()> action) {
    return {Kind::Check, std::move(title), checked, std::move(action)};
  }
  static MenuItem separator() { return {Kind::Separator, {}, false, {}}; }

  bool isSeparator() const { return kind == Kind::Separator; }
};

}  // namespace appkit
