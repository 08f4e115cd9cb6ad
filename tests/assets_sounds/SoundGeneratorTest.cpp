// The synthesiser program itself: it writes the same bytes on every run (the build's run and
// this one), the MP3 encoding keeps every sound's exact length (the loops depend on it), and
// bad arguments get a clear refusal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "GameAssets.h"
#include "SoundMeasures.h"
#include "TempFolder.h"

extern char** environ;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return in ? bytes : std::vector<uint8_t>();
}

std::string BuildsOwn(const std::string& name) {
  return std::string(KE_SOUNDS_DIR) + "/" + name + ".wav";
}

// Starts make_sounds with `args` (no shell), its error output into `errorFile`; -1 when it
// could not start.
pid_t StartGenerator(const std::vector<std::string>& args, const std::string& errorFile) {
  std::vector<std::string> all = {KE_MAKE_SOUNDS};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Its exit status, or -1.
int WaitFor(pid_t pid) {
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TextOf(const std::string& path) {
  const std::vector<uint8_t> text = ReadFile(path);
  return std::string(text.begin(), text.end());
}

TEST(SoundGenerator, WritesTheSameBytesOnEveryRun) {
  TempFolder out;
  ASSERT_FALSE(out.path().empty());
  // One sound a process, all at once, as the build runs them.
  std::vector<pid_t> runs;
  for (const std::string& name : GameAssets::Sounds())
    runs.push_back(StartGenerator({out.path(), name}, out.file(name + ".errors")));
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::string& name = GameAssets::Sounds()[i];
    EXPECT_EQ(WaitFor(runs[i]), 0) << name << ": " << TextOf(out.file(name + ".errors"));
  }
  for (const std::string& name : GameAssets::Sounds()) {
    const std::vector<uint8_t> again = ReadFile(out.file(name + ".wav"));
    ASSERT_GT(again.size(), 44u) << name;
    EXPECT_TRUE(again == ReadFile(BuildsOwn(name))) << name << " differs from the build's run";
  }
  // The race music is embedded as written.
  const auto embedded = soundtest::EmbeddedBytes("MusicLoop");
  const std::vector<uint8_t> written = ReadFile(out.file("MusicLoop.wav"));
  EXPECT_TRUE(std::equal(embedded.begin(), embedded.end(), written.begin(), written.end()));
}

TEST(SoundGenerator, EveryEncodedSoundDecodesToExactlyTheFramesItWasMadeOf) {
  for (const std::string& name : GameAssets::Sounds()) {
    const std::vector<uint8_t> wav = ReadFile(BuildsOwn(name));
    ASSERT_GT(wav.size(), 44u) << name;
    const int64_t made = static_cast<int64_t>((wav.size() - 44) / 4);
    EXPECT_EQ(soundtest::DecodeEmbedded(name).frames(), made) << name;
  }
}

TEST(SoundGenerator, RefusesWhatItCannotDo) {
  TempFolder out;
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{}, 2, "usage"},
      {{out.path(), "Accel", "Engine"}, 2, "\"Engine\""},
      {{out.path() + "/missing-folder", "CountDown1"}, 1, "missing-folder/CountDown1.wav"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitFor(StartGenerator(c.args, out.file("errors.txt"))), c.status);
    const std::string errors = TextOf(out.file("errors.txt"));
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
  }
  // A refused name writes nothing, not even the good names before it.
  struct stat st;
  EXPECT_NE(::stat(out.file("Accel.wav").c_str(), &st), 0);
}

}  // namespace
