#pragma once

#include <thread>

namespace host {

// Reads fontconfig's configuration and font caches on a thread of its own
// while Qt connects to the display: the same FcInit that Qt's font database
// would make on the main thread at the first text measured, where its dozens
// of XML files stood between the start and the first frame. finish() waits
// for it, before anything asks for a font; fontconfig keeps one
// configuration for the process, so Qt then finds it loaded.
class FontConfigWarmUp {
 public:
  FontConfigWarmUp();
  ~FontConfigWarmUp();
  FontConfigWarmUp(const FontConfigWarmUp&) = delete;
  FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

  void finish();

 private:
  std::thread thread_;
};

}  // namespace host
