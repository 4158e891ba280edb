#include "host/DesktopEntryText.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <string_view>

#include "protocol/PrintableText.h"

namespace host {

std::optional<std::string> unnamableProgramPath(const std::string& path) {
  const std::string shown = protocol::printableText(path);
  if (path.empty() || path.front() != '/') return "the path " + shown + " is not absolute";
  for (const unsigned char c : path) {
    if (c < 0x20 || c == 0x7f) return "the path " + shown + " holds a control character";
  }
  // Keys hold UTF-8 text only.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  [[maybe_unused]] const QString decoded =
      utf8(QByteArrayView(path.data(), qsizetype(path.size())));
  if (utf8.hasError()) return "the path " + shown + " holds bytes that are no UTF-8";
  // "%%" is a "%" by the rules, but GLib looks for the program by the path as
  // written, %% and all, and then refuses the whole entry.
  if (path.find('%') != std::string::npos) return "the path " + shown + " holds a %";
  return std::nullopt;
}

std::optional<std::string> execArgument(const std::string& path) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  if (unnamableProgramPath(path)) return std::nullopt;
  bool quoted = false;
  for (const char c : path) quoted |= kReserved.find(c) != std::string_view::npos;
  std::string argument;
  if (quoted) argument += '"';
  for (const char c : path) {
    if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += "\\\\";
    if (c == '\\') {
      argument += "\\\\";
    } else {
      argument += c;
    }
  }
  if (quoted) argument += '"';
  return argument;
}

std::optional<std::string> pathValue(const std::string& path) {
  // Whatever could not be named in Exec is not named here either.
  if (!execArgument(path)) return std::nullopt;
  std::string value;
  for (const char c : path) value += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return value;
}

}  // namespace host
