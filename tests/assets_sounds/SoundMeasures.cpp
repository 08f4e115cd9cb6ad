/*
 * Turns embedded sounds into interleaved float stereo and boils stretches of them down to single
 * numbers that tests can compare. Peak and Rms trim the requested range with Clip, while the pitch
 * and brightness measures work on the mix that Mono returns. MeasureSeam indexes frames directly,
 * so its caller must leave enough room around the join. No state is kept between calls.
 */
#include "SoundMeasures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "plat/EmbeddedFile.h"
#include "plat/audio/Mp3Decoder.h"
#include "plat/audio/WavReader.h"

namespace soundtest {

std::vector<double> Sound::Mono(int64_t from, int64_t count) const {
  std::vector<double> out;
  // A negative `from` shortens the result instead of shifting it: from -10 with count 30 gives
  // frames 0 to 19.
  for (int64_t f = std::max<int64_t>(from, 0); f < std::min(from + count, frames()); ++f)
    out.push_back(0.5 * (static_cast<double>(left(f)) + right(f)));
  return out;
}

bool IsWav(const std::string& name) { return name == "MusicLoop"; }

std::span<const uint8_t> EmbeddedBytes(const std::string& name) {
  return plat::EmbeddedFile::Find(name);
}

Sound DecodeEmbedded(const std::string& name) {
  const std::span<const uint8_t> bytes = EmbeddedBytes(name);
  if (bytes.empty()) throw std::runtime_error("no embedded file " + name);
  if (IsWav(name)) return Sound{plat::WavReader::ReadStereo16(bytes.data(), bytes.size())};
  return Sound{plat::Mp3Decoder::Decode(bytes.data(), bytes.size())->samples()};
}

namespace {

// [from, from + count) within the sound; count -1 is "to the end".
void Clip(const Sound& s, int64_t& from, int64_t& count) {
  // The start is clamped first because the count is limited by what remains after it: in 1000
  // frames, from 990 with count 50 leaves 10.
  from = std::clamp<int64_t>(from, 0, s.frames());
  count = count < 0 ? s.frames() - from : std::min(count, s.frames() - from);
}

}  // namespace

double Peak(const Sound& s, int64_t from, int64_t count) {
  Clip(s, from, count);
  double peak = 0;
  for (int64_t f = from; f < from + count; ++f)
    peak = std::max({peak, std::fabs(double(s.left(f))), std::fabs(double(s.right(f)))});
  return peak;
}

double Rms(const Sound& s, int64_t from, int64_t count) {
  Clip(s, from, count);
  // An empty stretch counts as silence; without this the division below would be 0 / 0.
  if (count == 0) return 0;
  double sum = 0;
  for (int64_t f = from; f < from + count; ++f)
    sum += double(s.left(f)) * s.left(f) + double(s.right(f)) * s.right(f);
  return std::sqrt(sum / (2.0 * static_cast<double>(count)));
}

// The floor keeps silence finite, at -240 dB; a level of 0.1 gives -20 dB.
double Decibels(double level) { return 20.0 * std::log10(std::max(level, 1e-12)); }

double CrossingsPerSecond(const Sound& s, int64_t from, int64_t count) {
  const std::vector<double> m = s.Mono(from, count);
  int64_t n = 0;
  // Zero counts as positive, so -0.1, 0, 0.1 is one crossing. A plain tone crosses twice a cycle:
  // 440 Hz measures about 880.
  for (size_t i = 1; i < m.size(); ++i) n += (m[i - 1] < 0) != (m[i] < 0);
  return m.size() < 2 ? 0.0 : static_cast<double>(n) * kRate / static_cast<double>(m.size());
}

double CentroidHz(const Sound& s, int64_t from) {
  constexpr size_t kSize = 4096;
  const std::vector<double> m = s.Mono(from, kSize);
  if (m.size() < kSize) throw std::runtime_error("too short for a spectrum");
  const double twoPi = 6.283185307179586;
  std::vector<double> windowed(kSize), cosines(kSize), sines(kSize);
  for (size_t i = 0; i < kSize; ++i) {
    windowed[i] = m[i] * (0.5 - 0.5 * std::cos(twoPi * double(i) / kSize));
    cosines[i] = std::cos(twoPi * double(i) / kSize);
    sines[i] = std::sin(twoPi * double(i) / kSize);
  }
  double weighted = 0, total = 0;
  // Bin 0, the constant offset, is left out. Bin k stands for k * 44100 / 4096 Hz, about 10.8 Hz
  // apart.
  for (size_t k = 1; k < kSize / 2; ++k) {
    double re = 0, im = 0;
    for (size_t i = 0; i < kSize; ++i) {
      // The angle repeats every kSize steps, so one table serves every bin: k = 3, i = 2000 reads
      // entry 1904.
      const size_t at = (k * i) % kSize;
      re += windowed[i] * cosines[at];
      im -= windowed[i] * sines[at];
    }
    const double magnitude = std::sqrt(re * re + im * im);
    weighted += magnitude * double(k) * kRate / kSize;
    total += magnitude;
  }
  return total > 0 ? weighted / total : 0.0;
}

Seam MeasureSeam(const Sound& s, int64_t loopStart) {
  constexpr int64_t kAround = 2048;
  const int64_t last = s.frames() - 1;
  Seam seam;
  seam.jump = std::max(std::fabs(double(s.left(loopStart)) - s.left(last)),
                       std::fabs(double(s.right(loopStart)) - s.right(last)));
  double sum = 0;
  int64_t n = 0;
  auto steps = [&](int64_t from, int64_t to) {
    for (int64_t f = from; f < to; ++f) {
      const double l = double(s.left(f + 1)) - s.left(f);
      const double r = double(s.right(f + 1)) - s.right(f);
      sum += l * l + r * r;
      n += 2;
    }
  };
  // Stops at `last` because each step reads frame f + 1; the jump itself stays out of the typical
  // step.
  steps(last - kAround, last);
  steps(loopStart, loopStart + kAround);
  seam.typicalStep = std::sqrt(sum / static_cast<double>(n));
  return seam;
}

}  // namespace soundtest
