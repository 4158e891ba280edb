/*
 * Runs FcInit on a thread that finish joins; once joined, later calls, the destructor's included,
 * do nothing.
 */
#include "host/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace host {

FontConfigWarmUp::FontConfigWarmUp() : thread_([] { FcInit(); }) {}

FontConfigWarmUp::~FontConfigWarmUp() {
  finish();
}

void FontConfigWarmUp::finish() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace host
