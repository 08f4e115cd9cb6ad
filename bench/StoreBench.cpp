// Cost of one durable set in the local store, 10,000 sets of small records per run, against the
// floor the disk gives: appending the same bytes to a plain file and syncing it each time; a get
// against reading the same bytes back from a plain file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BaselineReporter.h"
#include "plat/store/Store.h"

namespace {

constexpr int Sets = 10000;

std::string MakeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "store-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

plat::Bytes SmallRecord(int i) {
  // About the size of an encoded volume record.
  plat::Bytes b;
  for (int k = 0; k < 40; ++k) b.writeInt8((i + k) & 0x7f);
  return b;
}

void StoreSet(benchmark::State& state, bool wal) {
  std::string dir = MakeFolder();
  {
    plat::Store::Options o;
    o.writeAheadLog = wal;
    plat::Store store(dir + "/bench.sqlite", o);
    int i = 0;
    for (auto _ : state) {
      // Ten keys, as the settings use a handful that are rewritten again and again.
      store.set("key" + std::to_string(i % 10), SmallRecord(i));
      ++i;
    }
  }
  std::filesystem::remove_all(dir);
  state.counters["sets"] = benchmark::Counter(static_cast<double>(state.iterations()));
  bench::NameBaseline(state, "BM_BaselineFileAppendFdatasync/iterations:" +
                                 std::to_string(state.max_iterations) + "/real_time");
}

void BM_StoreSetWriteAheadLog(benchmark::State& state) { StoreSet(state, true); }
void BM_StoreSetRollbackJournal(benchmark::State& state) { StoreSet(state, false); }

void BM_StoreGet(benchmark::State& state) {
  std::string dir = MakeFolder();
  {
    plat::Store store(dir + "/bench.sqlite");
    for (int k = 0; k < 10; ++k) store.set("key" + std::to_string(k), SmallRecord(k));
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.get("key" + std::to_string(i++ % 10)));
  }
  std::filesystem::remove_all(dir);
  bench::NameBaseline(state, "BM_BaselineFilePread/iterations:" +
                                 std::to_string(state.max_iterations) + "/real_time");
}

// Baseline: the least a durable write can cost on this disk.
void BM_BaselineFileAppendFdatasync(benchmark::State& state) {
  std::string dir = MakeFolder();
  int fd = ::open((dir + "/plain").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  int i = 0;
  for (auto _ : state) {
    plat::Bytes b = SmallRecord(i++);
    if (::write(fd, b.data(), b.size()) < 0 || ::fdatasync(fd) != 0)
      state.SkipWithError("write failed");
  }
  ::close(fd);
  std::filesystem::remove_all(dir);
}

// Baseline: the least a read can cost: one of ten records read back from a plain file (in the
// page cache, as the store's pages are).
void BM_BaselineFilePread(benchmark::State& state) {
  std::string dir = MakeFolder();
  int fd = ::open((dir + "/plain").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  size_t recordSize = SmallRecord(0).size();
  for (int k = 0; k < 10; ++k) {
    plat::Bytes b = SmallRecord(k);
    if (::write(fd, b.data(), b.size()) < 0) state.SkipWithError("write failed");
  }
  int i = 0;
  for (auto _ : state) {
    plat::Bytes b;
    b.resize(recordSize);
    const off_t at = static_cast<off_t>(recordSize) * (i++ % 10);
    if (::pread(fd, b.data(), b.size(), at) != static_cast<ssize_t>(b.size())) {
      state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(b.data());
  }
  ::close(fd);
  std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_BaselineFileAppendFdatasync)
    ->Iterations(Sets)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSetWriteAheadLog)->Iterations(Sets)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreSetRollbackJournal)
    ->Iterations(Sets)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineFilePread)->Iterations(Sets)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreGet)->Iterations(Sets)->UseRealTime()->Unit(benchmark::kMicrosecond);

KE_BENCHMARK_MAIN();
