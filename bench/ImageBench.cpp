// Picture decoding through the content loader against the bare library call, the glow filter on
// a 1024 x 1024 bitmap against the copy of the bitmap it starts from, and a smoothed 2048
// atlas-sized draw against the same draw without smoothing. The ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>

#include "BaselineReporter.h"
#include "ImageFixtures.h"
#include "plat/image/BitmapOps.h"
#include "plat/image/ContentLoader.h"
#include "plat/loop/Loop.h"

namespace {

// A 2048 x 2048 photo-like picture: smooth gradients with some detail, so neither codec has it
// too easy.
const plat::Pixels& Picture() {
  // Built on the first call and shared by the decode and atlas cases. Each of them reaches it
  // before its timed loop, so neither these sines nor the encoding that follows enters a measured
  // time.
  static const plat::Pixels p = [] {
    plat::Pixels q(2048, 2048);
    for (int y = 0; y < 2048; ++y)
      for (int x = 0; x < 2048; ++x) {
        // The wave stays between 1 and 255, so the cast never sees a negative value: x = 0 gives
        // 128, and in the next line y = 0 gives 128 + 127 = 255.
        uint32_t r = static_cast<uint32_t>(128 + 127 * std::sin(x * 0.01)) & 0xFF;
        uint32_t g = static_cast<uint32_t>(128 + 127 * std::cos(y * 0.013)) & 0xFF;
        // The low byte of x ^ y changes from pixel to pixel and repeats every 256, which gives the
        // codecs fine detail on top of the slow gradients.
        uint32_t b = static_cast<uint32_t>((x ^ y) & 0xFF);
        q.at(x, y) = 0xFF000000u | (r << 16) | (g << 8) | b;
      }
    return q;
  }();
  return p;
}

const std::vector<uint8_t>& JpegFile() {
  static const std::vector<uint8_t> f = fixtures::Jpeg(Picture(), 90);
  return f;
}

const std::vector<uint8_t>& PngFile() {
  static const std::vector<uint8_t> f = plat::EncodePng(Picture());
  return f;
}

void ThroughLoader(benchmark::State& state, const std::vector<uint8_t>& file) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  auto bytes = plat::Bytes::Make(file);
  for (auto _ : state) {
    plat::ContentLoader l(loop);
    int w = 0;
    plat::ContentLoader::Callbacks cb;
    // The callback refers to this iteration's w, so it has to run before the iteration ends:
    // waitForDecode() waits for the decoding, then runPending() runs what is due on the virtual
    // loop.
    cb.complete = [&w](std::shared_ptr<const plat::LoadedContent> c) { w = c->width(); };
    l.loadBytes(bytes, cb);
    l.waitForDecode();
    loop.runPending();
    benchmark::DoNotOptimize(w);
  }
}

void BM_JpegDecodeLoader(benchmark::State& s) {
  ThroughLoader(s, JpegFile());
  bench::NameBaseline(s, "BM_JpegDecodeBare");
}
void BM_PngDecodeLoader(benchmark::State& s) {
  ThroughLoader(s, PngFile());
  bench::NameBaseline(s, "BM_PngDecodeBare");
}

void BM_JpegDecodeBare(benchmark::State& state) {
  const auto& file = JpegFile();
  // Four bytes a pixel, 16,777,216 in all, allocated once and reused, so the bare figure has no
  // output allocation in it.
  std::vector<uint8_t> out(size_t{2048} * 2048 * 4);
  for (auto _ : state) {
    jpeg_decompress_struct c{};
    jpeg_error_mgr err{};
    // The error manager must be in place before the decompressor is created. The standard one
    // exits the process on a fatal error, so no return code is checked here.
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, file.data(), file.size());
    jpeg_read_header(&c, TRUE);
    // Must come after jpeg_read_header(), which sets the default output format, and before
    // jpeg_start_decompress(), which fixes it.
    c.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
      // jpeg_read_scanlines() advances output_scanline, which both ends the loop and places the
      // next row: row 3 starts at 3 * 2048 * 4 = 24,576.
      JSAMPROW row = out.data() + size_t{c.output_scanline} * c.output_width * 4;
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_PngDecodeBare(benchmark::State& state) {
  const auto& file = PngFile();
  std::vector<uint8_t> out(size_t{2048} * 2048 * 4);
  for (auto _ : state) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&img, file.data(), file.size());
    // Chosen between the two read calls, since the first fills in the file's own format. The row
    // stride of 0 below means tightly packed rows.
    img.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&img, nullptr, out.data(), 0, nullptr);
    png_image_free(&img);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Glow1024(benchmark::State& state) {
  plat::Pixels shape(1024, 1024, 0);
  plat::FillRect(shape, {256, 256, 512, 512}, 0xFF204060);
  plat::GlowFilter f;
  f.color = 0x00FFFF;
  f.blurX = f.blurY = 16;
  f.quality = 2;
  for (auto _ : state) {
    // ApplyGlow works in place, so every iteration starts from a fresh copy; otherwise glow would
    // pile up on glow. The baseline times this same copy.
    plat::Pixels p = shape;
    plat::ApplyGlow(p, f);
    benchmark::DoNotOptimize(p.data());
  }
  bench::NameBaseline(state, "BM_Copy1024Baseline");
}

void BM_Copy1024Baseline(benchmark::State& state) {
  plat::Pixels shape(1024, 1024, 0);
  plat::FillRect(shape, {256, 256, 512, 512}, 0xFF204060);
  for (auto _ : state) {
    plat::Pixels p = shape;
    benchmark::DoNotOptimize(p.data());
  }
}

void AtlasDraw2048(benchmark::State& state, bool smooth) {
  plat::Pixels src(1024, 1024);
  for (int y = 0; y < 1024; ++y)
    for (int x = 0; x < 1024; ++x) src.at(x, y) = Picture().at(x, y);
  for (auto _ : state) {
    // Allocated inside the timed loop for both smooth and nearest, so the ratio compares whole
    // draws, allocation included. Scaling by 2 makes the 1024 source cover all 2048 pixels a side.
    plat::Pixels atlas(2048, 2048);
    plat::DrawPixels(atlas, src, plat::Matrix2D::scaling(2, 2), smooth);
    benchmark::DoNotOptimize(atlas.data());
  }
}

void BM_AtlasDrawSmooth2048(benchmark::State& state) {
  AtlasDraw2048(state, true);
  bench::NameBaseline(state, "BM_AtlasDrawNearest2048Baseline");
}

void BM_AtlasDrawNearest2048Baseline(benchmark::State& state) { AtlasDraw2048(state, false); }

}  // namespace

// The strings passed to NameBaseline must match these registered names; with no arguments or
// real-time option, a case's name is just its function's.
BENCHMARK(BM_JpegDecodeBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegDecodeLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecodeLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy1024Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Glow1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtlasDrawNearest2048Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtlasDrawSmooth2048)->Unit(benchmark::kMillisecond);
KE_BENCHMARK_MAIN();
