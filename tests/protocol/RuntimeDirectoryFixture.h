/*
 * Gives each test a fresh temporary directory as XDG_RUNTIME_DIR and restores the variable
 * afterwards, so a derived fixture with its own SetUp or TearDown must call these too.
 */
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace protocol {

// A private runtime directory of the test's own, named by XDG_RUNTIME_DIR
// while the test runs.
class RuntimeDirectoryFixture : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    ASSERT_EQ(::chmod(runtime().c_str(), 0700), 0);
    // Copied before setenv, which may invalidate the pointer. Left empty, it tells TearDown to
    // unset the variable.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

  std::string runtime() const { return runtime_.path().toStdString(); }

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
  QTemporaryDir runtime_;
  std::optional<std::string> saved_;
};

}  // namespace protocol
