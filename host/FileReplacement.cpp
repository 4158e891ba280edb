/*
 * Both functions open the target's folder first, then pass its descriptor and a bare file name to
 * the protocol helpers that do the writing. replaceFile makes missing folders and asks for a
 * durable write; replaceUserFile makes none and first checks who else may write to the folder.
 */
#include "host/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/foundation/FileDescriptor.h"
#include "protocol/AtomicFile.h"

namespace host {

namespace {

// Group write is the user's own where the group is theirs (Debian's private
// groups); anyone else's write to the folder must be held back by the sticky bit.
bool othersMayReplaceNames(const struct stat& folder) {
  // The sticky bit is tested first: mode 1777 passes, 0777 does not, and 0775 passes only if the
  // folder's group is the process's effective one.
  if (folder.st_mode & S_ISVTX) return false;
  if (folder.st_mode & S_IWOTH) return true;
  return (folder.st_mode & S_IWGRP) && folder.st_gid != ::getegid();
}

}  // namespace

protocol::Result<bool> replaceFile(const std::string& path, const QByteArray& bytes,
                                   unsigned mode) {
  using Failure = protocol::Result<bool>;
  const QFileInfo info(QString::fromStdString(path));
  const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
  if (!QDir().mkpath(info.absolutePath()))
    return Failure::failure("cannot make the folder " + folder);
  const foundation::FileDescriptor directory(
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.valid()) {
    return Failure::failure("cannot open the folder " + folder + ": " + std::strerror(errno));
  }
  return protocol::replaceFileDurably(directory.get(),
                                      QFile::encodeName(info.fileName()).toStdString(),
                                      std::string_view(bytes.constData(), bytes.size()), mode);
}

protocol::Result<bool> replaceUserFile(const std::string& path, std::string_view bytes) {
  using Failure = protocol::Result<bool>;
  const std::size_t slash = path.rfind('/');
  // "out.json" splits into "." and "out.json", "/out.json" into "/" and "out.json"; "dir/" leaves
  // an empty name, which is refused below.
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return Failure::failure(path + " names a folder, not a file");
  }
  const foundation::FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat status {};
  // Asking the open descriptor, not the path, ensures that the folder checked is the one written
  // to, even if its name is moved meanwhile.
  if (!dir.valid() || ::fstat(dir.get(), &status) != 0) {
    return Failure::failure("cannot open the folder " + folder + ": " + std::strerror(errno));
  }
  if (othersMayReplaceNames(status)) {
    return Failure::failure("the folder " + folder +
                            " is writable by others without the sticky bit");
  }
  return protocol::replaceFileAtomically(dir.get(), name, bytes);
}

}  // namespace host
