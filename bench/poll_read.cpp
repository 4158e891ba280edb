// One poll's reads: the state file read and decoded, and the artwork file's
// modification time, against the floor of the same system calls done bare.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/BareSystemCalls.h"
#include "platform/foundation/FileManager.h"
#include "widget/PlayerLink.h"

namespace fs = std::filesystem;

namespace {

// A real container in a temporary runtime directory, with a state record of
// about 300 bytes and an artwork file.
struct Container {
  fs::path runtime;
  fs::path state;
  fs::path image;
  Container() {
    char pattern[] = "/tmp/vesk-bench-XXXXXX";
    runtime = mkdtemp(pattern);
    const fs::path dir = runtime / "group-containers" / appGroupIdentifier();
    fs::create_directories(dir);
    // Private to the user, as the widget requires of the container.
    fs::permissions(dir, fs::perms::owner_all);
    state = dir / "playbackstate.dat";
    image = dir / "playbackimage.dat";
    std::ofstream(state) << R"({"title":"Concerto for Strings in G Minor, RV 156: II. Adagio",)"
                         << R"("artist":"Orchestra of the Age of Enlightenment",)"
                         << R"("album":"Concertos and Sinfonias for Strings",)"
                         << R"("elapsed":"1:42","remaining":"-2:03","ratio":0.4534412,)"
                         << R"("playing":true,"volume":0.8,"shuffle":false,"repeat":"none",)"
                         << R"("position":102.4})";
    std::ofstream(image) << std::string(20000, 'x');
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  ~Container() { fs::remove_all(runtime); }
};

Container& container() {
  static Container c;
  return c;
}

void BM_PollReads(benchmark::State& state) {
  container();
  for (auto _ : state) {
    auto values = decodePlaybackState(playbackStateData(false));
    auto url = playbackImageURL();
    auto date = foundation::FileManager::defaultManager().modificationDateOfURL(*url);
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(date);
  }
  state.SetLabel(std::to_string(fs::file_size(container().state)) + "-byte state file");
}
BENCHMARK(BM_PollReads);

// The floor: open, read, close the state file and stat the artwork, nothing else.
void BM_BareSystemCalls(benchmark::State& state) {
  const std::string statePath = container().state.string();
  const std::string imagePath = container().image.string();
  BareSystemCalls calls(statePath, imagePath);
  for (auto _ : state) calls.round();
}
BENCHMARK(BM_BareSystemCalls);

}  // namespace

BENCHMARK_MAIN();
