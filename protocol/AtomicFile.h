#pragma once

#include <time.h>

#include <optional>
#include <string>
#include <string_view>

#include "protocol/Result.h"

namespace protocol {

// Replaces the entry `name` of the directory open at `dir` by a new regular
// file holding `bytes`, private to the user (0600). The file is written whole
// under a temporary name beside it and then renamed over the old entry, so a
// reader finds the old content or the new one, never a part; whatever stood
// there (a link too) is replaced, never written through. With `modified` set,
// that is the new file's modification time.
Result<bool> replaceFileAtomically(int dir, const std::string& name, std::string_view bytes,
                                   const std::optional<timespec>& modified = std::nullopt);

// The same for a file that must outlive the session, on a disk: with `mode`,
// and flushed before the rename, so that a logout right after never leaves an
// empty file under the name.
Result<bool> replaceFileDurably(int dir, const std::string& name, std::string_view bytes,
                                unsigned mode);

// Removes what replaceFileAtomically leaves of `name` when its process dies
// half-way: its temporary files. Only for a directory that one writer owns.
void removeTemporaryFiles(int dir, const std::string& name);

}  // namespace protocol
