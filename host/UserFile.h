#pragma once

#include <string>
#include <string_view>

#include "protocol/Result.h"

namespace host {

// Replaces the file at `path` with `bytes`, written whole beside it under a
// fresh name and renamed over it: a link planted at `path` is replaced, never
// followed, and a reader sees the old content or the new. A folder that
// others may write to without the sticky bit is refused, since anyone could
// swap the name between our write and a reader's open.
protocol::Result<bool> replaceUserFile(const std::string& path, std::string_view bytes);

}  // namespace host
