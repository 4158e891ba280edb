/*
 * Turns an artwork URL into image bytes the widget can show. fetchArtwork picks the route by
 * scheme: a data: payload is decoded in memory, a file: path goes through readArtFile, and both
 * end in artworkForWidget. Other schemes give a default Artwork. stopFd reaches only the file
 * read, so decoding and conversion run to their end.
 */
#include "bridge/ArtworkSource.h"

#include <QByteArray>
#include <QUrl>

#include "bridge/ArtFileReader.h"
#include "bridge/ArtworkImage.h"

namespace bridge {

namespace {

Artwork fileArtwork(const QUrl& url, const std::optional<ArtFileIdentity>& unchangedIf,
                    int stopFd) {
  // file://localhost/... and file:///... name this machine; any other host
  // does not, and a query or fragment is no part of a path.
  if (!url.host().isEmpty() && url.host() != QStringLiteral("localhost")) return {};
  if (url.hasQuery() || url.hasFragment()) return {};
  // The path itself: toLocalFile would make "//host/path" of a host.
  const QString path = url.path(QUrl::FullyDecoded);
  // A decoded %00 would cut the path short as a C string and name another file.
  if (!path.startsWith('/') || path.contains(QChar(0))) return {};
  // No "." or ".." elements: the file read is the one the URL spells out.
  for (const QString& element : path.split('/')) {
    // The path is decoded by now, so %2e%2e is caught too.
    if (element == QStringLiteral(".") || element == QStringLiteral("..")) return {};
  }
  auto read = readArtFile(path.toStdString(), protocol::kMaxArtworkFileLength, kReadDeadline,
                          unchangedIf, stopFd);
  Artwork artwork;
  // Kept even when the conversion below yields nothing, so the result still says which file was
  // read.
  artwork.identity = read.identity;
  artwork.note = std::move(read.note);
  if (read.outcome == ArtFileRead::Outcome::Unchanged) {
    artwork.outcome = Artwork::Outcome::Unchanged;
  } else if (read.outcome == ArtFileRead::Outcome::Read) {
    if (auto bytes = artworkForWidget(std::move(read.bytes))) {
      artwork.outcome = Artwork::Outcome::Bytes;
      artwork.bytes = std::move(*bytes);
    }
  }
  return artwork;
}

std::optional<std::string> dataBytes(const QString& text) {
  // data:[<media type>][;base64],<data>
  const qsizetype comma = text.indexOf(',');
  if (comma < 0) return std::nullopt;
  // Skips the five characters of "data:", which the caller has matched. In
  // "data:image/png;base64,AAAA" the comma is at 21, so the header is the 16 characters
  // "image/png;base64" and the payload decodes to three bytes.
  const QString header = text.mid(5, comma - 5);
  const QByteArray payload = text.mid(comma + 1).toLatin1();
  QByteArray bytes;
  if (header.endsWith(QStringLiteral(";base64"), Qt::CaseInsensitive)) {
    // One invalid character refuses the whole payload; it is not skipped.
    auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    bytes = std::move(*decoded);
  } else {
    bytes = QByteArray::fromPercentEncoding(payload);
  }
  // The cap applies to the decoded bytes, as base64 text is about a third longer than what it
  // encodes.
  if (std::size_t(bytes.size()) > protocol::kMaxArtworkFileLength) return std::nullopt;
  return bytes.toStdString();
}

}  // namespace

Artwork fetchArtwork(const QString& artUrl, const std::optional<ArtFileIdentity>& unchangedIf,
                     int stopFd) {
  // Tested before any parsing, so the length cap also bounds the decoding work.
  if (artUrl.isEmpty() || artUrl.size() > kMaxArtUrlLength) return {};
  if (artUrl.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive)) {
    Artwork artwork;
    if (auto bytes = dataBytes(artUrl)) {
      if (auto shown = artworkForWidget(std::move(*bytes))) {
        artwork.outcome = Artwork::Outcome::Bytes;
        artwork.bytes = std::move(*shown);
      }
    }
    return artwork;
  }
  const QUrl url(artUrl, QUrl::StrictMode);
  if (url.isValid() && url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0) {
    return fileArtwork(url, unchangedIf, stopFd);
  }
  return {};
}

std::optional<std::string> artworkBytes(const QString& artUrl, int stopFd) {
  // With no identity to compare, the file read cannot answer Unchanged, which would carry no
  // bytes.
  Artwork artwork = fetchArtwork(artUrl, std::nullopt, stopFd);
  if (artwork.outcome != Artwork::Outcome::Bytes) return std::nullopt;
  return std::move(artwork.bytes);
}

}  // namespace bridge
