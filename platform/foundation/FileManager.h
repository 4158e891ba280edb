#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"

namespace foundation {

// The file system as the widget sees it: the application-group container and
// whole-file reads that never block the main thread.
class FileManager {
 public:
  static FileManager& defaultManager();

  // `$XDG_RUNTIME_DIR/group-containers/<group>`. None unless XDG_RUNTIME_DIR is
  // an absolute path to an existing directory that belongs to this user, and the
  // group names a single path component. The container itself is never created.
  std::optional<URL> containerURLForSecurityApplicationGroupIdentifier(
      const std::string& groupIdentifier) const;

  // The whole content of the regular file at a file URL, or none when it is
  // missing, unreadable, not a regular file (a pipe or a device would block or
  // misbehave when read) or longer than `maxLength` bytes.
  std::optional<Data> contentsOfURL(const URL& url, std::size_t maxLength) const;

  // The content modification time with the file system's full precision, or
  // none when there is no such file.
  std::optional<Date> modificationDateOfURL(const URL& url) const;
};

}  // namespace foundation
