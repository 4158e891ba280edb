#pragma once

#include <string>

namespace appkit {

// The folder the program's named resources live in, the first of:
// $VESK_RESOURCES_DIR when set; <executable's folder>/../share/vesk-today/resources;
// <executable's folder>/resources; $VESK_SOURCE_DIR/resources. The two
// folders beside the executable count only when they exist. Empty when none
// applies.
std::string resourceDirectory();

}  // namespace appkit
