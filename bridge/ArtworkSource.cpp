#include "bridge/ArtworkSource.h"

#include <QByteArray>
#include <QUrl>

#include "bridge/ArtFileReader.h"
#include "bridge/ArtworkImage.h"

namespace {

std::optional<std::string> fileBytes(const QUrl& url, int stopFd) {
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
  auto read = readArtFile(path.toStdString(), protocol::kMaxArtworkFileLength, kReadDeadline,
                          std::nullopt, stopFd);
  if (read.outcome != ArtFileRead::Outcome::Read) return std::nullopt;
  return std::move(read.bytes);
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

std::optional<std::string> artworkBytes(const QString& artUrl, int stopFd) {
  if (artUrl.isEmpty() || artUrl.size() > kMaxArtUrlLength) return std::nullopt;
  std::optional<std::string> bytes;
  if (artUrl.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
    bytes = dataBytes(artUrl);
  } else {
    const QUrl url(artUrl, QUrl::StrictMode);
    if (url.isValid() && url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0) {
      bytes = fileBytes(url, stopFd);
    }
  }
  if (!bytes) return std::nullopt;
  return artworkForWidget(std::move(*bytes));
}
