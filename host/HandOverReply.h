#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What the running vesk-today answers a later one that handed over to it:
// what became of the options it was given, and where its window stands
// once it was asked to come to the front. On the wire a line
// "vesk-today reply 1", then one "KEY VALUE" line a fact.
struct HandOverReply {
  static constexpr std::size_t kLargest = std::size_t{64} * 1024;

  enum class Front {
    Yes,      // no other window lies over it
    No,       // another window covers some of it
    Unknown,  // the window system does not say (Wayland)
  };
  Front front = Front::Unknown;
  bool focused = false;
  bool keptBelow = false;            // it stays below other windows, as a desktop widget
  bool canRaise = true;              // false where no program may raise its window (Wayland)
  std::vector<std::string> applied;  // each a clause: "it is 400 points wide from now on"
  std::vector<std::string> ignored;  // each a clause: "--describe-file works only ..."

  std::string encoded() const;
  // None for anything but a whole reply of this form.
  static std::optional<HandOverReply> decode(std::string_view bytes);

  // Where the window stands, as a clause: "it was raised and has the
  // keyboard focus".
  std::string windowSentence() const;
};

// What a later vesk-today tells the user of the running one's `reply`, one
// line a fact: the window's lot and what changed on `out`, the options it
// ignored on `err`.
void reportHandOver(std::string_view reply, std::ostream& out, std::ostream& err);

}  // namespace host
