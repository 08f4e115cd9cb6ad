// A mix rendered offline, written as a WAV file and measured by another program (sox): its
// length, the level of each side and the pitch of the tone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "TempFolder.h"
#include "plat/audio/Mixer.h"
#include "plat/audio/WavWriter.h"
#include "plat/loop/Loop.h"

namespace {

std::vector<float> Tone(double hz, double seconds, float amplitude) {
  const auto frames = static_cast<size_t>(seconds * 44100);
  std::vector<float> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const auto v =
        static_cast<float>(amplitude * std::sin(6.283185307179586 * hz * double(i) / 44100));
    s[2 * i] = v;
    s[2 * i + 1] = v;
  }
  return s;
}

// sox's "stat" figures for one side of the file ("Length (seconds)" -> 2.0 ...).
std::map<std::string, double> SoxStat(const std::string& path, int side) {
  // Our own temporary path and fixed arguments; nothing from outside reaches the command.
  const std::string cmd =
      std::string(KE_SOX) + " '" + path + "' -n remix " + std::to_string(side) + " stat 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen(cmd.c_str(), "r"), ::pclose);
  std::map<std::string, double> out;
  if (!p) return out;
  char line[256];
  while (std::fgets(line, sizeof line, p.get())) {
    std::string s(line);
    const size_t colon = s.find(':');
    if (colon == std::string::npos) continue;
    std::string key = s.substr(0, colon);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    try {
      out[key] = std::stod(s.substr(colon + 1));
    } catch (const std::exception&) {
    }
  }
  return out;
}

TEST(RenderedFile, SoxMeasuresTheMixAsItWasMade) {
  if (std::string(KE_SOX).empty() || !std::filesystem::exists(KE_SOX))
    GTEST_SKIP() << "sox is not installed (scripts/setup installs it)";
  plat::Loop loop(plat::Loop::Clock::Virtual);
  plat::Mixer mixer(loop, plat::Mixer::Output::Offline);
  // One second of a 440 Hz tone at half volume, panned fully left, then a second of nothing.
  mixer.play(plat::AudioClip::FromSamples(Tone(440, 1.0, 0.8f)), 0, 0, {0.5, -1});
  std::vector<float> mix(2 * 88200);
  mixer.render(mix.data(), 88200);

  TempFolder folder;
  const std::string path = folder.file("mix.wav");
  plat::WavWriter::WriteFile(path, mix.data(), 88200);

  const auto left = SoxStat(path, 1);
  const auto right = SoxStat(path, 2);
  ASSERT_TRUE(left.count("Length (seconds)")) << "sox gave no figures";
  EXPECT_DOUBLE_EQ(left.at("Length (seconds)"), 2.0);
  EXPECT_NEAR(left.at("Maximum amplitude"), 0.4, 0.002);
  // RMS over two seconds of which one holds the tone: 0.4 / sqrt(2) / sqrt(2).
  EXPECT_NEAR(left.at("RMS     amplitude"), 0.2, 0.003);
  EXPECT_NEAR(left.at("Rough   frequency"), 440, 5);
  EXPECT_DOUBLE_EQ(right.at("Maximum amplitude"), 0.0);
}

}  // namespace
