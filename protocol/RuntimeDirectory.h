#pragma once

#include <string>

#include "platform/foundation/FileDescriptor.h"
#include "protocol/Result.h"

namespace protocol {

// `$XDG_RUNTIME_DIR`, when it is an absolute path to a directory of this user's
// with no access for group or others: the only place the widget looks, and
// the only one where a socket or a state file is safe from other users.
Result<std::string> privateRuntimeDirectory();

// Whether the directory open at `fd` belongs to this user and is closed to
// everyone else; the reason in words when it is not.
Result<bool> checkPrivateDirectory(int fd, const std::string& path);

// Opens the directory `name` directly inside `parent`, making it with mode
// 0700 when it is missing. A link in its place is refused; one of this user's
// that others may enter is closed to them.
Result<foundation::FileDescriptor> openPrivateSubdirectory(int parent,
                                                           const std::string& parentPath,
                                                           const std::string& name);

}  // namespace protocol
