#pragma once
// Measures of decoded sounds (interleaved float stereo at 44100 Hz) that stand in for
// listening: level, pitch by zero crossings, brightness by spectral centroid, and how smooth
// the join is where a loop turns back.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace soundtest {

inline constexpr double kRate = 44100.0;

// A decoded sound: `samples` holds left and right in turn.
struct Sound {
  std::vector<float> samples;
  int64_t frames() const { return static_cast<int64_t>(samples.size() / 2); }
  double seconds() const { return static_cast<double>(frames()) / kRate; }
  float left(int64_t f) const { return samples[static_cast<size_t>(2 * f)]; }
  float right(int64_t f) const { return samples[static_cast<size_t>(2 * f + 1)]; }
  // (left + right) / 2 of frames [from, from + count).
  std::vector<double> Mono(int64_t from, int64_t count) const;
};

// The embedded sound `name` decoded as the game decodes it: "MusicLoop" with the WAV reader,
// the others with the MP3 decoder. Throws when it is missing or does not decode.
Sound DecodeEmbedded(const std::string& name);
bool IsWav(const std::string& name);
std::span<const uint8_t> EmbeddedBytes(const std::string& name);

double Peak(const Sound& s, int64_t from = 0, int64_t count = -1);
double Rms(const Sound& s, int64_t from = 0, int64_t count = -1);
double Decibels(double level);

// Zero crossings a second over frames [from, from + count) of the mono signal.
double CrossingsPerSecond(const Sound& s, int64_t from, int64_t count);
// The spectrum's centre of mass in Hz over 4096 frames from `from` (Hann window).
double CentroidHz(const Sound& s, int64_t from);

// The join of a loop that plays frames [loopStart, end) over and over: the step from the last
// frame to frame `loopStart`, against the steps between neighbouring frames around it (2048
// on either side of the join, both sides, both channels): their RMS.
struct Seam {
  double jump = 0;
  double typicalStep = 0;
};
Seam MeasureSeam(const Sound& s, int64_t loopStart);

}  // namespace soundtest
