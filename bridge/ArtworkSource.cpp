#include "bridge/ArtworkSource.h"

#include <QByteArray>
#include <QUrl>
#include <algorithm>
#include <cerrno>

#include <unistd.h>

#include "bridge/ArtFile.h"
#include "bridge/ArtworkImage.h"
#include "protocol/FileDescriptor.h"

namespace {

std::optional<std::string> readWhole(int fd, const struct stat& info, std::size_t maxLength) {
  if (std::size_t(info.st_size) > maxLength) return std::nullopt;
  // The file may grow while it is read: never past the cap.
  std::string bytes(std::size_t(info.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > maxLength) return std::nullopt;
      bytes.resize(std::min(bytes.size() * 2, maxLength + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    filled += std::size_t(n);
  }
  bytes.resize(filled);
  return bytes;
}

std::optional<std::string> fileBytes(const QUrl& url) {
  // file://localhost/... and file:///... name this machine; any other host
  // does not, and a query or fragment is no part of a path.
  if (!url.host().isEmpty() && url.host() != QStringLiteral("localhost")) return std::nullopt;
  if (url.hasQuery() || url.hasFragment()) return std::nullopt;
  // The path itself: toLocalFile would make "//host/path" of a host.
  const QString path = url.path(QUrl::FullyDecoded);
  if (!path.startsWith('/') || path.contains(QChar(0))) return std::nullopt;
  // No "." or ".." elements: the file read is the one the URL spells out.
  for (const QString& element : path.split('/')) {
    if (element == QStringLiteral(".") || element == QStringLiteral("..")) return std::nullopt;
  }
  const std::string spelled = path.toStdString();
  const std::size_t slash = spelled.rfind('/');
  const std::string name = spelled.substr(slash + 1);
  if (name.empty()) return std::nullopt;
  const protocol::FileDescriptor folder(
      openFolderWithoutLinks(slash == 0 ? "/" : spelled.substr(0, slash).c_str()));
  if (!folder.valid()) return std::nullopt;
  struct stat info {};
  const protocol::FileDescriptor file(openArtFileIn(folder.get(), name.c_str(), &info));
  if (!file.valid()) return std::nullopt;
  return readWhole(file.get(), info, protocol::kMaxArtworkFileLength);
}

std::optional<std::string> dataBytes(const QString& text) {
  // data:[<media type>][;base64],<data>
  const qsizetype comma = text.indexOf(',');
  if (comma < 0) return std::nullopt;
  const QString header = text.mid(5, comma - 5);
  const QByteArray payload = text.mid(comma + 1).toLatin1();
  QByteArray bytes;
  if (header.endsWith(QStringLiteral(";base64"), Qt::CaseInsensitive)) {
    auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    bytes = std::move(*decoded);
  } else {
    bytes = QByteArray::fromPercentEncoding(payload);
  }
  if (std::size_t(bytes.size()) > protocol::kMaxArtworkFileLength) return std::nullopt;
  return bytes.toStdString();
}

}  // namespace

std::optional<std::string> artworkBytes(const QString& artUrl) {
  if (artUrl.isEmpty() || artUrl.size() > kMaxArtUrlLength) return std::nullopt;
  std::optional<std::string> bytes;
  if (artUrl.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
    bytes = dataBytes(artUrl);
  } else {
    const QUrl url(artUrl, QUrl::StrictMode);
    if (url.isValid() && url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0) {
      bytes = fileBytes(url);
    }
  }
  if (!bytes) return std::nullopt;
  return artworkForWidget(std::move(*bytes));
}
