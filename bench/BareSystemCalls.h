#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/foundation/FileDescriptor.h"

namespace bench {

// The floor that a poll's reads are measured against: the state file opened,
// read and closed, and the artwork's modification time asked, bare.
class BareSystemCalls {
 public:
  BareSystemCalls(std::string statePath, std::string imagePath)
      : statePath_(std::move(statePath)), imagePath_(std::move(imagePath)) {}

  void round() {
    foundation::FileDescriptor fd(::open(statePath_.c_str(), O_RDONLY | O_CLOEXEC));
    const ssize_t n = ::read(fd.get(), buffer_, sizeof buffer_);
    fd.reset();
    struct stat info {};
    ::stat(imagePath_.c_str(), &info);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(info.st_mtim);
  }

 private:
  std::string statePath_;
  std::string imagePath_;
  char buffer_[4096];
};

}  // namespace bench
