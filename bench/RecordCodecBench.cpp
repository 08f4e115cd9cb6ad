// The record encoding against zlib alone on the same bytes: a track's world data record of about
// 1 MB (per-point frames, collision records, index lists and a few constants). The goals: our
// encode within 1.3x of compress, our decode within 1.15x of uncompress of the same bytes. The
// decoding cases also report their heap allocations per decode. The small messages of the request
// path (a three-field request, a reply of twenty race records) are measured the same way: there the
// set-up of the streams, not the compressing, is what costs.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <stdexcept>

#include "AllocationCounter.h"
#include "BaselineReporter.h"
#include "codec/RecordCodec.h"

namespace {

constexpr int kPoints = 1400;
constexpr int kQuadsPerPoint = 10;

void WriteFloats(plat::Bytes& b, std::initializer_list<double> values) {
  for (double v : values) b.writeFloat32(v);
}

plat::Value WorldData() {
  plat::Value world = plat::Value::NewRecord();
  world.set("Meter", 100);
  world.set("ScaleMult", 1500);
  world.set("ShipSize", 400);
  world.set("RoadWid", 8000);
  world.set("RoadSideHei", 400);
  plat::Value track = plat::Value::NewList();
  plat::Value index = plat::Value::NewList();
  plat::BytesRef phys = plat::Bytes::Make();
  double length = 0;
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2 * std::numbers::pi * i / kPoints;
    const double x = std::cos(a) * 150000 + std::sin(3 * a) * 20000;
    const double z = std::sin(a) * 150000;
    const double y = 3000 + std::sin(5 * a) * 1500;
    plat::BytesRef mat = plat::Bytes::Make();
    WriteFloats(
        *mat,
        {std::cos(a), 0, -std::sin(a), 0, 0, 1,       0, 0, std::sin(a), 0, std::cos(a), 0, x, y, z,
         1,           x, y + 50,       z, x, y + 400, z});
    plat::Value entry = plat::Value::NewRecord();
    entry.set("matbytes", plat::Value(mat));
    track.push(entry);
    plat::Value span = plat::Value::NewRecord();
    span.set("S", static_cast<double>(phys->size()));
    span.set("L", kQuadsPerPoint * 66);
    index.push(span);
    for (int q = 0; q < kQuadsPerPoint; ++q) {
      const double o = (q - kQuadsPerPoint / 2) * 800.0;
      phys->writeInt16(0);
      WriteFloats(*phys, {5700, x + o, y, z, x + o - 400, y, z - 400, x + o + 400, y, z - 400,
                          x + o - 400, y, z + 400, x + o + 400, y, z + 400});
    }
    length += 2 * std::numbers::pi * 150000 / kPoints;
  }
  world.set("TrackData", track);
  world.set("TrackLen", length);
  world.set("PhysIndx", index);
  world.set("PhysData", plat::Value(phys));
  plat::Value buses = plat::Value::NewList();
  for (int i = 0; i < 24; ++i) {
    plat::Value bus = plat::Value::NewRecord();
    bus.set("SP", i * 58.5);
    bus.set("L", 1 + i % 4);
    bus.set("T", 1 + i % 3);
    buses.push(bus);
  }
  world.set("Buses", buses);
  world.set("BusSpeed", 1.0 / 3);
  plat::BytesRef busCol = plat::Bytes::Make();
  busCol->resize(8 * 66);
  world.set("BusColData", plat::Value(busCol));
  return world;
}

const plat::Value& World() {
  static const plat::Value world = WorldData();
  return world;
}

const std::vector<uint8_t>& Plain() {
  static const std::vector<uint8_t> plain = RecordCodec::EncodeUncompressed(World());
  return plain;
}

void BM_EncodeData(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RecordCodec::Encode(World()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Plain().size()));
  bench::NameBaseline(state, "BM_ZlibCompress");
}

void BM_ZlibCompress(benchmark::State& state) {
  const auto& plain = Plain();
  for (auto _ : state) {
    std::vector<uint8_t> out(compressBound(plain.size()));
    uLongf size = out.size();
    if (compress2(out.data(), &size, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION) != Z_OK) {
      throw std::runtime_error("compress2 failed");
    }
    out.resize(size);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
}

// Heap allocations per iteration of a case so far.
void ReportAllocations(benchmark::State& state, int64_t before) {
  state.counters["allocs"] = static_cast<double>(allocations::Count() - before) /
                             static_cast<double>(state.iterations());
}

void BM_DecodeData(benchmark::State& state) {
  const plat::BytesRef encoded = RecordCodec::Encode(World());
  const int64_t allocs = allocations::Count();
  for (auto _ : state) benchmark::DoNotOptimize(RecordCodec::Decode(*encoded));
  ReportAllocations(state, allocs);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Plain().size()));
  state.counters["compressed_bytes"] = static_cast<double>(encoded->size());
  bench::NameBaseline(state, "BM_ZlibUncompress");
}

// The parsing share of DecodeData (and the freeing of what it built), against the inflating.
void BM_DecodeUncompressed(benchmark::State& state) {
  const auto& plain = Plain();
  const int64_t allocs = allocations::Count();
  for (auto _ : state) benchmark::DoNotOptimize(RecordCodec::DecodeUncompressed(plain.data(), plain.size()));
  ReportAllocations(state, allocs);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
  bench::NameBaseline(state, "BM_ZlibUncompress");
}

void BM_ZlibUncompress(benchmark::State& state) {
  const plat::BytesRef encoded = RecordCodec::Encode(World());
  for (auto _ : state) {
    // zlib alone is given the exact output size, which a real reader does not know.
    std::vector<uint8_t> out(Plain().size());
    uLongf size = out.size();
    if (uncompress(out.data(), &size, encoded->data(), encoded->size()) != Z_OK) {
      throw std::runtime_error("uncompress failed");
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Plain().size()));
}

// The small messages of the request path, as the game sends and the gateway answers them.
plat::Value Rec(std::initializer_list<std::pair<const char*, plat::Value>> entries) {
  plat::Value r = plat::Value::NewRecord();
  for (const auto& [k, v] : entries) r.set(k, v);
  return r;
}

const plat::Value& Request() {
  static const plat::Value request =
      Rec({{"command", "Game.SendLog"}, {"logdata", "App Launch"}, {"sessionkey", "0"}});
  return request;
}

const plat::Value& Reply() {
  static const plat::Value reply = [] {
    plat::Value data = plat::Value::NewList();
    for (int i = 0; i < 20; ++i) {
      data.push(Rec({{"raceid", i}, {"name", "Harbour Loop"}, {"best", 61.25}}));
    }
    return Rec({{"stat", "ok"}, {"data", data}});
  }();
  return reply;
}

void BM_EncodeRequest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RecordCodec::Encode(Request()));
  bench::NameBaseline(state, "BM_ZlibDeflateRequest");
}

// zlib alone at its cheapest on the plain form: one stream set up once and reset for every
// message, with the small window and memory level a message of this size is encoded with.
void BM_ZlibDeflateRequest(benchmark::State& state) {
  const std::vector<uint8_t> plain = RecordCodec::EncodeUncompressed(Request());
  if (plain.size() + 262 > 512) throw std::logic_error("the request outgrew the smallest window");
  z_stream s{};
  if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 9, 2, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  for (auto _ : state) {
    deflateReset(&s);
    std::vector<uint8_t> out(deflateBound(&s, plain.size()));
    s.next_in = const_cast<Bytef*>(plain.data());
    s.avail_in = static_cast<uInt>(plain.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    if (deflate(&s, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
    out.resize(out.size() - s.avail_out);
    benchmark::DoNotOptimize(out);
  }
  deflateEnd(&s);
}

void BM_DecodeReply(benchmark::State& state) {
  const plat::BytesRef encoded = RecordCodec::Encode(Reply());
  const int64_t allocs = allocations::Count();
  for (auto _ : state) benchmark::DoNotOptimize(RecordCodec::Decode(*encoded));
  ReportAllocations(state, allocs);
  state.counters["compressed_bytes"] = static_cast<double>(encoded->size());
  bench::NameBaseline(state, "BM_ZlibUncompressReply");
}

void BM_ZlibUncompressReply(benchmark::State& state) {
  const plat::BytesRef encoded = RecordCodec::Encode(Reply());
  const size_t plainSize = RecordCodec::EncodeUncompressed(Reply()).size();
  for (auto _ : state) {
    std::vector<uint8_t> out(plainSize);
    uLongf size = out.size();
    if (uncompress(out.data(), &size, encoded->data(), encoded->size()) != Z_OK) {
      throw std::runtime_error("uncompress failed");
    }
    benchmark::DoNotOptimize(out);
  }
}

}  // namespace

BENCHMARK(BM_EncodeData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUncompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibDeflateRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeReply)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibUncompressReply)->Unit(benchmark::kMicrosecond);

KE_BENCHMARK_MAIN();
