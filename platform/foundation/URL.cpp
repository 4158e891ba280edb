/*
 * Makes URLs from text or a path and gives their text back: a file URL keeps just its path, any
 * other URL the text it was given.
 */
#include "platform/foundation/URL.h"

#include <QUrl>

namespace foundation {

std::optional<URL> URL::URLWithString(const std::string& text) {
  const QUrl parsed(QString::fromStdString(text), QUrl::StrictMode);
  // Strict parsing refuses malformed text instead of repairing it; "a/b" parses but has no scheme,
  // so it gives nothing either.
  if (text.empty() || !parsed.isValid() || parsed.scheme().isEmpty()) return std::nullopt;
  if (parsed.isLocalFile()) return fileURLWithPath(parsed.toLocalFile().toStdString());
  URL url;
  url.text_ = text;
  return url;
}

URL URL::fileURLWithPath(const std::string& path) {
  URL url;
  url.isFile_ = true;
  url.path_ = path;
  return url;
}

std::string URL::absoluteString() const {
  if (!isFile_) return text_;
  return QUrl::fromLocalFile(QString::fromStdString(path_))
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

std::string URL::scheme() const {
  if (isFile_) return "file";
  const auto colon = text_.find(':');
  return colon == std::string::npos ? std::string() : text_.substr(0, colon);
}

URL URL::URLByAppendingPathComponent(const std::string& component) const {
  if (!isFile_) {
    URL url = *this;
    url.text_ += (text_.ends_with('/') ? "" : "/") + component;
    return url;
  }
  // A slash goes in just where it is missing: "/a" and "/a/" with "b" both give "/a/b".
  return fileURLWithPath(path_ + (path_.ends_with('/') ? "" : "/") + component);
}

}  // namespace foundation
