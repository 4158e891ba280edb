#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/appkit/images/ImageDecoder.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/PerformQueue.h"

namespace appkit {

// Decodes images off the main thread and hands each result back to a run
// loop. Each decode has a thread of its own, so one stuck in a decoder never
// holds up the next; a decode cannot be stopped once it runs, so a bounded
// number of them may run at once.
class ImageDecodeWorker {
 public:
  static constexpr int kMaxRunningDecodes = 4;

  using Decode = std::function<ImageDecodeResult(std::string_view bytes)>;
  using Done = std::function<void(ImageDecodeResult result)>;

  // Decodes `data` with `decode` on a new thread, then runs `done` with the
  // result through `queue`. Nothing is decoded, and `done` never runs, once
  // `wanted` has expired: the image was superseded. False, with nothing
  // started, when kMaxRunningDecodes are running or no thread could be made.
  static bool start(foundation::Data data, Decode decode, std::weak_ptr<const void> wanted,
                    std::shared_ptr<foundation::PerformQueue> queue, Done done);

  // How many decodes are running now.
  static int runningDecodes();
};

}  // namespace appkit
