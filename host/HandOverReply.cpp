/*
 * Carries a hand-over's outcome between two processes as text and puts it in words for the user.
 * encoded() writes the header, four state lines and one line per clause; decode() takes that form
 * apart again, refusing the whole reply when a line is malformed. reportHandOver() decodes what
 * arrived and prints windowSentence() before the clauses, so the wire form and its reader must
 * change together.
 */
#include "host/HandOverReply.h"

#include <ostream>

namespace host {

namespace {

constexpr std::string_view kHeader = "vesk-today reply 1\n";

// A clause stays one line, whatever it quotes.
std::string oneLine(std::string_view text) {
  // A newline left inside a clause would begin a line of its own, which decode() would read as
  // another fact: "a\nb" goes out as "a b". The cast matters where char is signed, since the bytes
  // of non-ASCII UTF-8 text would be negative there and turn into spaces too.
  std::string line;
  for (const char c : text) line += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
  return line;
}

const char* frontWord(HandOverReply::Front front) {
  switch (front) {
    case HandOverReply::Front::Yes:
      return "yes";
    case HandOverReply::Front::No:
      return "no";
    case HandOverReply::Front::Unknown:
      break;
  }
  return "unknown";
}

// Nothing but the two exact words counts, so decode() can tell a false flag from a garbled one.
std::optional<bool> yesOrNo(std::string_view word) {
  if (word == "yes") return true;
  if (word == "no") return false;
  return std::nullopt;
}

}  // namespace

std::string HandOverReply::encoded() const {
  std::string bytes(kHeader);
  bytes += std::string("front ") + frontWord(front) + '\n';
  bytes += std::string("focused ") + (focused ? "yes" : "no") + '\n';
  bytes += std::string("below ") + (keptBelow ? "yes" : "no") + '\n';
  bytes += std::string("raise ") + (canRaise ? "yes" : "no") + '\n';
  for (const auto& clause : applied) bytes += "applied " + oneLine(clause) + '\n';
  for (const auto& clause : ignored) bytes += "ignored " + oneLine(clause) + '\n';
  return bytes;
}

std::optional<HandOverReply> HandOverReply::decode(std::string_view bytes) {
  // The closing newline is what lets the loop below find an end for every line, so that removing
  // line.size() + 1 bytes never asks for more than is left. The header alone passes as well and
  // gives a reply with the default fields.
  if (bytes.size() > kLargest || !bytes.starts_with(kHeader) || !bytes.ends_with('\n')) {
    return std::nullopt;
  }
  HandOverReply reply;
  bytes.remove_prefix(kHeader.size());
  while (!bytes.empty()) {
    const std::string_view line = bytes.substr(0, bytes.find('\n'));
    bytes.remove_prefix(line.size() + 1);
    // Only the first space separates, so a clause keeps its own: "applied it is 400 points wide"
    // splits into "applied" and the rest. A line without a space, an empty one included, refuses
    // the reply.
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    const std::string_view value = line.substr(space + 1);
    if (key == "applied" || key == "ignored") {
      (key == "applied" ? reply.applied : reply.ignored).emplace_back(value);
      continue;
    }
    if (key == "front") {
      // An unfamiliar key is skipped, but an unfamiliar value of a known key refuses the reply.
      if (value != "yes" && value != "no" && value != "unknown") return std::nullopt;
      reply.front = value == "yes" ? Front::Yes : value == "no" ? Front::No : Front::Unknown;
      continue;
    }
    bool* flag = key == "focused" ? &reply.focused
                 : key == "below" ? &reply.keptBelow
                 : key == "raise" ? &reply.canRaise
                                  : nullptr;
    // A key of a later version is passed over.
    if (!flag) continue;
    const auto said = yesOrNo(value);
    if (!said) return std::nullopt;
    *flag = *said;
  }
  return reply;
}

std::string HandOverReply::windowSentence() const {
  constexpr std::string_view kBelow =
      "it stays below the windows over it, as a widget on the desktop does (--above keeps it "
      "over them)";
  // Tested before `front`, because where no program can raise its window the sentence speaks only
  // of the focus, whatever `front` holds.
  if (!canRaise) {
    return std::string(focused ? "it has the keyboard focus; "
                               : "the keyboard focus stayed where it was; ") +
           "Wayland lets no program raise its own window";
  }
  switch (front) {
    case Front::Yes:
      return focused ? "it was raised and has the keyboard focus"
                     : "it was raised, but the keyboard focus stayed where it was";
    case Front::No:
      // Being kept below explains a covered window, so it is mentioned only in this case; when
      // nothing lies over the window the flag goes unused.
      if (keptBelow) {
        return focused ? "it has the keyboard focus, but " + std::string(kBelow)
                       : std::string(kBelow) + ", and the keyboard focus stayed where it was";
      }
      return focused ? "it has the keyboard focus, but the window manager left other windows "
                       "over it"
                     : "the window manager neither raised it nor gave it the keyboard focus";
    case Front::Unknown:
      break;
  }
  return focused ? "it has the keyboard focus; whether it is in front, the window system does "
                   "not say"
                 : "the keyboard focus stayed where it was; whether it is in front, the window "
                   "system does not say";
}

void reportHandOver(std::string_view reply, std::ostream& out, std::ostream& err) {
  constexpr std::string_view kOpen = "vesk-today: the widget is open already; ";
  const auto decoded = HandOverReply::decode(reply);
  if (!decoded) {
    // A widget of an earlier version answers the one word, having read nothing.
    out << kOpen
        << (reply == "raised\n"
                ? "it was asked to come to the front (an earlier vesk-today, which takes no "
                  "options and says no more)"
                : "it answered in a form this vesk-today does not know")
        << '\n';
    return;
  }
  // The sentence and the applied clauses go to `out` and the ignored ones to `err`, each list in
  // the order it was sent.
  out << kOpen << decoded->windowSentence() << '\n';
  for (const auto& clause : decoded->applied) out << "vesk-today: " << clause << '\n';
  for (const auto& clause : decoded->ignored) err << "vesk-today: " << clause << '\n';
}

}  // namespace host
