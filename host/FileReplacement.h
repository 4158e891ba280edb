#pragma once

#include <QByteArray>
#include <string>
#include <string_view>

#include "protocol/Result.h"

namespace host {

// Both replace the file at `path` whole: a temporary made beside it (O_EXCL,
// O_NOFOLLOW, a random name) is written and renamed over the name, so that a
// reader or a crash finds the old content or the new, and a link planted at
// the name is replaced, never written through. Both refuse, and say why, a
// folder in which another user could replace the file after it is written:
// one that they own, or may write to without the sticky bit, or that lies
// in such a folder.

// For the widget's own files (its place, the autostart entry): the folders on
// the way are made, and the file is flushed before the rename. A failure
// leaves nothing behind and says why.
protocol::Result<bool> replaceFile(const std::string& path, const QByteArray& bytes,
                                   unsigned mode = 0600);

// For a file the user names (--describe-file), often in a shared temporary
// folder such as /tmp, which the sticky bit keeps safe.
protocol::Result<bool> replaceUserFile(const std::string& path, std::string_view bytes);

}  // namespace host
