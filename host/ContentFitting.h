#pragma once

#include <cstdint>

namespace host {

class WidgetHost;

// Keeps a host's window as tall as its content after everything the run loop
// delivers. Observers run in the order they were added, and the display
// cycle's comes with the first window: made before that, this one fits the
// window before it lays out and draws, so no frame shows the old height.
class ContentFitting {
 public:
  ContentFitting();
  ~ContentFitting();
  ContentFitting(const ContentFitting&) = delete;
  ContentFitting& operator=(const ContentFitting&) = delete;

  // From now on, until the next call or null; the host must outlive it.
  void follow(WidgetHost* host) { host_ = host; }

 private:
  WidgetHost* host_ = nullptr;
  std::uint64_t token_;
};

}  // namespace host
