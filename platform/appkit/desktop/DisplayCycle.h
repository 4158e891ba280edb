#pragma once

#include <cstdint>
#include <vector>

namespace appkit {

class Window;

// After each thing the main run loop delivers (a timer, a host call, an
// event), every window lays out what needs layout and then displays what
// needs display, once: a value set in one callback is on screen before the
// next.
class DisplayCycle {
 public:
  static DisplayCycle& shared();
  void addWindow(Window* window);
  void removeWindow(Window* window);
  // One pass over the windows; the run loop's observer.
  void run();

 private:
  DisplayCycle();
  std::vector<Window*> windows_;
  std::uint64_t observer_ = 0;
};

}  // namespace appkit
