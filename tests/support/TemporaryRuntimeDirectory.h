#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace test_support {

// A private runtime directory of the process's own (0700, under the temporary
// folder), named by XDG_RUNTIME_DIR from the moment it is made: what the
// widget, the player and their tests find there is never the user's. When it
// goes, the variable is put back as it was and the folder is removed. Tests,
// benchmarks and fuzz targets all use it, so it needs nothing but the standard
// library and fails by throwing.
class TemporaryRuntimeDirectory {
 public:
  TemporaryRuntimeDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-runtime-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      throw std::runtime_error("cannot make a temporary runtime directory " + pattern);
    }
    path_ = pattern;
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    use();
  }
  ~TemporaryRuntimeDirectory() {
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryRuntimeDirectory(const TemporaryRuntimeDirectory&) = delete;
  TemporaryRuntimeDirectory& operator=(const TemporaryRuntimeDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // XDG_RUNTIME_DIR names this folder again, after the process pointed it
  // elsewhere (or at another one of these).
  void use() const { ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1); }

  // The container of `group` in this folder, made as a player makes it.
  std::filesystem::path makeContainer(const std::string& group) const {
    return makeContainer(path_, group);
  }

  // The container of `group` in the runtime directory `runtime` (made too
  // where it is missing): group-containers/<group>, the runtime directory and
  // both folders private to the user, as a player leaves them.
  static std::filesystem::path makeContainer(const std::filesystem::path& runtime,
                                             const std::string& group) {
    namespace fs = std::filesystem;
    const fs::path groups = runtime / "group-containers";
    const fs::path container = groups / group;
    fs::create_directories(container);
    for (const fs::path& folder : {runtime, groups, container}) {
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
    return container;
  }

 private:
  std::filesystem::path path_;
  std::optional<std::string> saved_;
};

}  // namespace test_support
