#pragma once

#include <string>

namespace protocol {

// For a handler that found no instance answering at `socketPath` (in the
// runtime directory, as commandSocketPath makes it): when no player of this
// project runs either, a state left "playing" by one that died is rewritten
// as paused (ContainerWriter::pauseAbandonedState), so that the widget stops
// showing a dead player as playing at the first command. The writer's lock
// beside the socket is held meanwhile, so that no instance starts writing
// in between; one that starts then waits for it.
void pauseStateOfGonePlayer(const std::string& socketPath, const std::string& group);

}  // namespace protocol
