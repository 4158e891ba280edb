#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/TemporaryRuntimeDirectory.h"

namespace protocol {

// A private runtime directory of the test's own, named by XDG_RUNTIME_DIR
// while the test runs.
class RuntimeDirectoryFixture : public testing::Test {
 protected:
  std::string runtime() const { return runtime_.path().string(); }

  static std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  static std::optional<struct stat> status(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link is reported as itself, and a dangling one
    // still counts as present.
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return info;
  }

 private:
  test_support::TemporaryRuntimeDirectory runtime_;
};

}  // namespace protocol
