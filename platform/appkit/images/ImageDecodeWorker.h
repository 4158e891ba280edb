#pragma once

#include <functional>
#include <memory>

#include "platform/appkit/images/ImageDecoder.h"
#include "platform/foundation/PerformQueue.h"

namespace appkit {

// Decodes images off the main thread and hands each result back to a run
// loop. Each decode has a thread of its own, so one stuck in a decoder never
// holds up the next; a decode cannot be stopped once it runs, so a bounded
// number of them may run at once.
class ImageDecodeWorker {
 public:
  static constexpr int kMaxRunningDecodes = 4;

  using Work = std::function<ImageDecodeResult()>;
  using Done = std::function<void(ImageDecodeResult result)>;

  // Runs `work` (reading and decoding) on a new thread, then runs `done` with
  // the result through `queue`. Nothing runs, and `done` never does, once
  // `wanted` has expired: the image was superseded. False, with nothing
  // started, when kMaxRunningDecodes are running or no thread could be made.
  static bool start(Work work, std::weak_ptr<const void> wanted,
                    std::shared_ptr<foundation::PerformQueue> queue, Done done);

  // How many decodes are running now.
  static int runningDecodes();
};

}  // namespace appkit
