/*
 * Gives cells a default drawing that leaves the context untouched.
 */
#include "platform/appkit/controls/Cell.h"

namespace appkit {

void Cell::drawWithFrame(const foundation::Rect&, View&) {}

}  // namespace appkit
