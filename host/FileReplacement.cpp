#include "host/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>

namespace host {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool writeAll(int fd, const QByteArray& bytes) {
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += n;
  }
  return true;
}

}  // namespace

bool replaceFile(const std::string& path, const QByteArray& bytes, unsigned mode) {
  const QFileInfo info(QString::fromStdString(path));
  if (!QDir().mkpath(info.absolutePath())) return false;
  const Descriptor directory(::open(QFile::encodeName(info.absolutePath()).constData(),
                                    O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return false;
  const QByteArray name = QFile::encodeName(info.fileName());

  static std::atomic<unsigned> counter{0};
  QByteArray temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = "." + name + "." + QByteArray::number(::getpid()) + "." +
                QByteArray::number(++counter) + ".tmp";
    fd = ::openat(directory.get(), temporary.constData(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // Flushed before the rename: a logout that ends the session right after
  // must not leave an empty file under the name.
  bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fdatasync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (!written ||
      ::renameat(directory.get(), temporary.constData(), directory.get(), name.constData()) != 0) {
    ::unlinkat(directory.get(), temporary.constData(), 0);
    return false;
  }
  return true;
}

}  // namespace host
