#pragma once

#include <QByteArray>
#include <string>

namespace host {

// Replaces the file at `path` whole: a temporary made beside it (O_EXCL,
// O_NOFOLLOW) is written and renamed over the name, so that a reader or a
// crash finds the old content or the new, and a link planted at the name is
// replaced, never written through. The folders on the way are made. False,
// leaving nothing behind, when it cannot be written.
bool replaceFile(const std::string& path, const QByteArray& bytes, unsigned mode = 0600);

}  // namespace host
