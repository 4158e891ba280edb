#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/URL.h"

namespace foundation {

// The application-group container, validated once and then held open: its
// files are opened relative to the held directory, so a read costs no walk
// of the path and no second look at the folders above. isStillInPlace() is
// the one cheap check that the path still names this very directory.
class ContainerDirectory {
 public:
  // `$runtime/group-containers/<group>`, or none unless `runtime` is an
  // absolute path to a directory, the container is a directory and not a
  // link, both belong to this user and neither gives any access to group or
  // others, and the group names a single path component. Nothing is created.
  static std::unique_ptr<ContainerDirectory> open(const std::string& runtime,
                                                  const std::string& groupIdentifier);
  ~ContainerDirectory();
  ContainerDirectory(const ContainerDirectory&) = delete;
  ContainerDirectory& operator=(const ContainerDirectory&) = delete;

  const URL& url() const { return url_; }

  // Whether the container's path still leads to the held directory (not
  // moved, replaced or turned into a link) and it and the runtime directory
  // are still the user's alone. One lstat and one fstat.
  bool isStillInPlace() const;

  // The whole content of the container's file `name`, on the terms of
  // FileManager::contentsOfURL: a regular file of the user's on the
  // container's device, not a link, at most `maxLength` bytes.
  std::optional<Data> contentsOfFile(const std::string& name, std::size_t maxLength) const;
  // The content modification time of the container's file `name`, or none
  // when there is no file that contentsOfFile would read. One fstatat.
  std::optional<Date> modificationDateOfFile(const std::string& name) const;

 private:
  ContainerDirectory(FileDescriptor runtime, FileDescriptor fd, const struct stat& info,
                     std::string path);

  FileDescriptor runtime_;
  FileDescriptor fd_;
  struct stat info_;
  std::string path_;
  URL url_;
};

}  // namespace foundation
