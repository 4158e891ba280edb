#pragma once

#include <sys/stat.h>

#include "platform/foundation/FileDescriptor.h"

namespace bridge {

// Opening the file an mpris:artUrl names, exactly by the path it spells: no
// link is followed, neither the file's own nor one among the folders along
// the path. The kernel resolves the folders itself with openat2 and
// RESOLVE_NO_SYMLINKS where it can; elsewhere the folders are opened one by
// one, each with O_NOFOLLOW. Nothing here allocates, so that a child process
// forked from the threaded bridge may call it.

// The folder at an absolute path, as an O_PATH descriptor, or none (errno
// set) when it is missing, no folder, or a link lies on the way.
foundation::FileDescriptor openFolderWithoutLinks(const char* path);
// The same, one folder at a time: what a kernel without openat2 gets.
foundation::FileDescriptor openFolderStepByStep(const char* path);

// The file `name` in that folder, opened for reading without blocking and
// without following a link, when it is a regular file of this user's on the
// folder's own device (a mount point in a file's place is refused). None
// for anything else. `info` gets the file's status.
foundation::FileDescriptor openArtFileIn(int folder, const char* name, struct stat* info);

}  // namespace bridge
