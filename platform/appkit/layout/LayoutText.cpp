/*
 * Words views and numbers for layout messages, and throws the error for a priority outside the
 * accepted range, printing its value through layoutNumberText.
 */
#include "platform/appkit/layout/LayoutText.h"

#include <cxxabi.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "platform/appkit/View.h"

namespace appkit {

std::string describeView(const View* view) {
  if (!view) return "(none)";
  if (!view->identifier().empty()) return view->identifier();
  const char* mangled = typeid(*view).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // __cxa_demangle allocates its result with malloc, so it is copied before being freed. On
  // failure the mangled name is used, and free does nothing with null.
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(view));
  return name + "@" + address;
}

std::string layoutNumberText(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

void throwPriorityOutOfRange(const std::string& subject, float priority) {
  throw std::logic_error(subject + " set to " + layoutNumberText(priority) + ", outside 1...1000");
}

}  // namespace appkit
