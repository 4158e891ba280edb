// One poll's reads: the state file read and decoded, and the artwork file's
// modification time, against the floor of the same system calls done bare
// (x_floor: the poll's mean over the floor's best, in the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "bench/BareSystemCalls.h"
#include "bench/PlayerContainer.h"
#include "platform/foundation/FileManager.h"
#include "widget/PlayerLink.h"

using bench::BareSystemCalls;
using bench::PlayerContainer;

using widget::decodePlaybackState;
using widget::kMaxStateFileLength;
using widget::playbackImageModificationDate;
using widget::playbackImageURL;
using widget::playbackStateData;
using widget::sharedContainer;
using widget::sharedContainerURL;

namespace fs = std::filesystem;

namespace {

// The state record of about 300 bytes and the artwork file, for the whole run.
PlayerContainer& container() {
  static PlayerContainer c;
  return c;
}

// Seconds per round of the bare calls: the best of a few batches.
double floorSeconds() {
  BareSystemCalls calls(container().statePath(), container().imagePath());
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
  state.SetLabel(std::to_string(fs::file_size(container().statePath())) + "-byte state file");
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
  const std::string statePath = container().statePath();
  const std::string imagePath = container().imagePath();
  BareSystemCalls calls(statePath, imagePath);
  for (auto _ : state) calls.round();
}
BENCHMARK(BM_BareSystemCalls);

}  // namespace

BENCHMARK_MAIN();
