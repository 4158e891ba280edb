#pragma once

namespace protocol {

// GLib ends the process (SIGTRAP) when it cannot make the wake-up descriptor
// of a new main context, which Qt makes for its application and for every
// thread it starts. A program that may run short of descriptors asks here
// first, and refuses the work rather than the process.

// Whether `count` more descriptors can be opened now, found by copying
// `open`, a descriptor of the caller's (standard error unless given), that
// many times and closing the copies again.
bool descriptorsAvailable(int count, int open = 2);

}  // namespace protocol
