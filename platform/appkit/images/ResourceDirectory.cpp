/*
 * Finds the resources folder by trying an environment variable, then two places beside the running
 * executable, then a second variable, and returns the first that applies.
 */
#include "platform/appkit/images/ResourceDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace appkit {

namespace {
// An unset variable and one set to nothing look the same to the callers.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::filesystem::path executableDirectory() {
  // The error_code overload turns a failed lookup into an empty path, which skips both folders
  // beside the executable.
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable.parent_path();
}

bool isDirectory(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}
}  // namespace

std::string resourceDirectory() {
  if (auto dir = environment("VESK_RESOURCES_DIR"); !dir.empty()) return dir;
  if (const auto exe = executableDirectory(); !exe.empty()) {
    for (const auto& candidate :
         {exe / ".." / "share" / "vesk-today" / "resources", exe / "resources"}) {
      if (isDirectory(candidate)) return candidate.lexically_normal().string();
    }
  }
  if (auto source = environment("VESK_SOURCE_DIR"); !source.empty()) {
    return (std::filesystem::path(source) / "resources").string();
  }
  return {};
}

}  // namespace appkit
