#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/ContainerDirectory.h"

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/ReadableFile.h"
#include "platform/foundation/URL.h"

namespace foundation {

// The file system as the widget sees it: the application-group container and
// whole-file reads that never block the main thread.
//
// Everything in the container is written by another program and is untrusted:
// only what the user alone could have put there is read.
class FileManager {
 public:
  static FileManager& defaultManager();

  // `$XDG_RUNTIME_DIR/group-containers/<group>`. None unless XDG_RUNTIME_DIR is
  // an absolute path to a directory, the container is a directory and not a
  // link, both belong to this user and neither gives any access to group or
  // others, and the group names a single path component. Nothing is created.
  std::optional<URL> containerURLForSecurityApplicationGroupIdentifier(
      const std::string& groupIdentifier) const;

  // The same container, held open for reads relative to it. While it stays
  // in place this costs one lstat (ContainerDirectory::isStillInPlace); it is
  // validated afresh, on the terms above, when it moved, was replaced or
  // changed hands, or XDG_RUNTIME_DIR names another directory. None when
  // there is no such container.
  std::shared_ptr<const ContainerDirectory> containerDirectoryForSecurityApplicationGroupIdentifier(
      const std::string& groupIdentifier);

  // The whole content of the file at a file URL, or none unless it is a regular
  // file (a pipe or a device would block or never end), owned by this user, on
  // the same device as the directory that holds it (no mount point, which might
  // never answer a read), not a link (opened with O_NOFOLLOW), and at most
  // `maxLength` bytes long.
  std::optional<Data> contentsOfURL(const URL& url, std::size_t maxLength) const;

  // The same file as contentsOfURL reads, on the same conditions, left open
  // to be read later and in parts: what a large file needs when only its
  // first bytes are wanted now. Null where contentsOfURL gives none.
  std::shared_ptr<ReadableFile> fileForReadingURL(const URL& url, std::size_t maxLength) const;

  // The content modification time with the file system's full precision, or
  // none when there is no file that contentsOfURL would read (a link is not
  // followed).
  std::optional<Date> modificationDateOfURL(const URL& url) const;

 private:
  std::mutex heldMutex_;
  std::string heldRuntime_;
  std::string heldGroup_;
  std::shared_ptr<const ContainerDirectory> held_;
};

}  // namespace foundation
