#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TemporaryRuntimeDirectory.h"
#include "widget/PlayerLink.h"

namespace bench {

// The player's container in a private runtime directory, holding a state
// record and an artwork file of 20000 bytes, as the benchmarks poll it.
// XDG_RUNTIME_DIR names it from the start; use() names it again after
// another one.
class PlayerContainer {
 public:
  static constexpr const char* kTitle = "Concerto for Strings in G Minor, RV 156: II. Adagio";

  // A record of about 300 bytes, as the player writes one while it plays.
  static std::string record(const std::string& title = kTitle,
                            const std::string& elapsed = "1:42") {
    return R"({"title":")" + title + R"(","artist":"Orchestra of the Age of Enlightenment",)" +
           R"("album":"Concertos and Sinfonias for Strings","elapsed":")" + elapsed +
           R"(","remaining":"-2:03","ratio":0.4534412,"playing":true,"volume":0.8,)" +
           R"("shuffle":false,"repeat":"none","position":102.4})";
  }

  explicit PlayerContainer(const std::string& state = record())
      : container_(runtime_.makeContainer(widget::appGroupIdentifier())) {
    std::ofstream(statePath()) << state;
    std::ofstream(imagePath()) << std::string(20000, 'x');
    // One fixed time for every container's artwork, so that a switch from
    // one to another reads the same artwork date.
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    ::utimensat(AT_FDCWD, imagePath().c_str(), times, 0);
  }

  std::string statePath() const { return (container_ / "playbackstate.dat").string(); }
  std::string imagePath() const { return (container_ / "playbackimage.dat").string(); }
  void use() const { runtime_.use(); }

 private:
  test_support::TemporaryRuntimeDirectory runtime_;
  std::filesystem::path container_;
};

}  // namespace bench
