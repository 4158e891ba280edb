#pragma once

#include <time.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/FileDescriptor.h"
#include "protocol/Contract.h"
#include "protocol/Result.h"

namespace protocol {

// The only writer of an application-group container: the directory
// `$XDG_RUNTIME_DIR/group-containers/<group>`, made (0700) when missing and
// opened afresh for every write, so a container removed under a running
// player comes back. Every file is replaced atomically.
//
// The last-state file follows one rule, so that the host's question "is there
// anything new?" has a meaning: it holds the record published before the
// current one, and once a record is published a second time unchanged, it
// becomes equal to the current one. The two files are equal exactly when the
// state stood still over the last publication.
class ContainerWriter {
 public:
  // Checks the runtime directory and the group name; the container itself is
  // made at the first write.
  static Result<ContainerWriter> make(const std::string& group);

  // Publishes a state record (the bytes of a JSON object) by the rule above.
  // Writes nothing when the record and the last-state file already equal it.
  Result<bool> publishState(std::string_view record);
  // Whether the last publication left the two state files equal.
  bool settled() const { return settled_; }

  // Replaces the artwork, its modification time later than that of any
  // artwork before it, even when the clock has gone back.
  Result<bool> writeArtwork(std::string_view bytes);
  // Removes the artwork file, which clears the widget's artwork.
  Result<bool> removeArtwork();
  // Removes the temporary files a writer that died half-way left; for the
  // container's one writer, as it starts.
  void removeLeftovers();
  // Rewrites a current state that says "playing" as paused, the rest of the
  // record kept: one that a player left as it died (killed, say), which
  // would show it playing for good. For the container's one writer as it
  // starts, or a handler holding the writers' lock; true when nothing needed
  // writing either.
  Result<bool> pauseAbandonedState();
  // Removes all three files, as a player does that stops for good.
  void removeAll();

  // The container's path, as the widget finds it.
  std::string containerPath() const;

 private:
  ContainerWriter(std::string runtime, std::string group)
      : runtime_(std::move(runtime)), group_(std::move(group)) {}
  Result<foundation::FileDescriptor> openContainer() const;
  Result<bool> remove(int dir, const char* name) const;

  std::string runtime_;
  std::string group_;
  std::optional<std::string> current_;  // what this writer last put in the current-state file
  bool settled_ = false;
  std::optional<timespec> lastArtworkTime_;
};

}  // namespace protocol
