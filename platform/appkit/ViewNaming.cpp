/*
 * Builds the text for a view from its identifier, or from its run-time type, demangled through the
 * C++ ABI, and its address.
 */
#include "platform/appkit/ViewNaming.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/appkit/View.h"

namespace appkit {

std::string describeView(const View* view) {
  if (!view) return "(none)";
  if (!view->identifier().empty()) return view->identifier();
  const char* mangled = typeid(*view).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // A failed demangling falls back to the raw name; the copy is made before the malloc'ed buffer
  // is freed.
  std::string name = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(view));
  return name + "@" + address;
}

}  // namespace appkit
