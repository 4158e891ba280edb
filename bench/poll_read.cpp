// One poll's reads: the state file read and decoded, and the artwork file's
// modification time, against the floor of the same system calls done bare
// (x_floor: the poll's mean over the floor's best, in the same run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BareSystemCalls.h"
#include "platform/foundation/FileManager.h"
#include "widget/PlayerLink.h"

using widget::appGroupIdentifier;
using widget::decodePlaybackState;
using widget::kMaxStateFileLength;
using widget::playbackImageModificationDate;
using widget::playbackImageURL;
using widget::playbackStateData;
using widget::sharedContainer;
using widget::sharedContainerURL;

namespace fs = std::filesystem;

namespace {

// A real container in a temporary runtime directory, with a state record of
// about 300 bytes and an artwork file.
struct Container {
  fs::path runtime;
  fs::path state;
  fs::path image;
  Container() {
    std::string pattern = (fs::temp_directory_path() / "vesk-bench-XXXXXX").string();
    runtime = mkdtemp(pattern.data());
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

// Seconds per round of the bare calls: the best of a few batches.
double floorSeconds() {
  BareSystemCalls calls(container().state.string(), container().image.string());
  double best = 1e9;
  for (int batch = 0; batch < 5; ++batch) {
    constexpr int kRounds = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) calls.round();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / kRounds);
  }
  return best;
}

// As a tick does them: the container checked once, the state file read
// through it and decoded, the artwork's time asked of it.
void BM_PollReads(benchmark::State& state) {
  container();
  const double floor = floorSeconds();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const auto held = sharedContainer();
    auto values = decodePlaybackState(playbackStateData(held.get(), false));
    auto date = playbackImageModificationDate(held.get());
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(date);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  state.counters["floor_us"] = floor * 1e6;
  state.counters["x_floor"] = took.count() / static_cast<double>(state.iterations()) / floor;
  state.SetLabel(std::to_string(fs::file_size(container().state)) + "-byte state file");
}
BENCHMARK(BM_PollReads);

// The same reads with the container located and validated afresh each time,
// as every poll did before it was held open.
void BM_PollReadsValidatingEachTime(benchmark::State& state) {
  container();
  for (auto _ : state) {
    auto values = decodePlaybackState(foundation::FileManager::defaultManager().contentsOfURL(
        sharedContainerURL()->URLByAppendingPathComponent("playbackstate.dat"),
        kMaxStateFileLength));
    auto date =
        foundation::FileManager::defaultManager().modificationDateOfURL(*playbackImageURL());
    benchmark::DoNotOptimize(values);
    benchmark::DoNotOptimize(date);
  }
}
BENCHMARK(BM_PollReadsValidatingEachTime);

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
