#pragma once

#include <optional>
#include <string>

namespace foundation {

// A URL. File URLs are held as their path, so that the file system is asked by
// path and never through re-parsing text, and their text is made only when
// asked for.
class URL {
 public:
  // None when the text is no valid absolute URL (it needs a scheme).
  static std::optional<URL> URLWithString(const std::string& text);
  // A file URL for an absolute path.
  static URL fileURLWithPath(const std::string& path);

  std::string absoluteString() const;
  std::string scheme() const;
  bool isFileURL() const { return isFile_; }
  // The file system path of a file URL; empty for other URLs.
  const std::string& path() const { return path_; }
  // The URL of the entry named `component` directly inside this directory URL.
  URL URLByAppendingPathComponent(const std::string& component) const;

  friend bool operator==(const URL&, const URL&) = default;

 private:
  URL() = default;
  std::string text_;  // URLs other than file URLs
  std::string path_;  // file URLs
  bool isFile_ = false;
};

}  // namespace foundation
