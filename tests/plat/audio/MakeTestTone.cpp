// Writes the sine tone the audio tests decode and measure, as a 16-bit stereo WAV at 44100 Hz:
//   make_test_tone OUT.wav FREQUENCY_HZ SECONDS AMPLITUDE
// The MP3 fixtures are this file encoded by lame at build time, so no recorded audio is used.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "plat/audio/AudioFormat.h"
#include "plat/audio/WavWriter.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUT.wav FREQUENCY_HZ SECONDS AMPLITUDE\n", argv[0]);
    return 2;
  }
  try {
    const double hz = std::stod(argv[2]);
    const double seconds = std::stod(argv[3]);
    const double amplitude = std::stod(argv[4]);
    const auto frames = static_cast<size_t>(std::llround(seconds * plat::audio::kSampleRate));
    std::vector<float> samples(frames * 2);
    const double kTwoPi = 6.283185307179586;
    for (size_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / plat::audio::kSampleRate;
      const auto s = static_cast<float>(amplitude * std::sin(kTwoPi * hz * t));
      samples[2 * i] = s;
      samples[2 * i + 1] = s;
    }
    plat::WavWriter::WriteFile(argv[1], samples.data(), frames);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
