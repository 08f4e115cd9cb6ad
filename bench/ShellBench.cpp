// The game shell's start-up in the launcher's game program on a headless 1280x720 stage.
//
// BM_StartToLoginMenu runs the whole start on the real clock, from making the program to the
// login menu on the main host. Most of that wall time is the shell's own chain of one-shot
// timers, which exist to keep one heavy step at a time, not to do work; the case reports the
// sum of those delays and the rest ("work_ms") beside the wall time. Its baseline is the same
// program without the shell, run on the same real clock until the theme is ready: that start-up
// is part of every run of every KE program and comes before the shell can build its screen, so
// the ratio says how many bare program starts the shell's own start costs. (Decoding the 33
// pictures alone would measure a small part of the span only, and no part of the timers.)
//
// BM_BuildAllAtlases times the six atlas steps alone: the shell's chain is driven on the virtual
// clock until its 30 texture pictures are decoded, then the clock is moved through the steps
// (17 atlases built and uploaded on Mesa's headless GPU) and stopped before the sounds. Its
// baseline decodes the same 30 pictures from the same bytes, one after the other.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "BaselineReporter.h"
#include "GameAssets.h"
#include "IH.h"
#include "KE.h"
#include "KH.h"
#include "acc/LoginManager.h"
#include "app/GameProgram.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/Interface.h"
#include "cmp/sub/FrameBackdrop.h"
#include "plat/EmbeddedFile.h"
#include "plat/audio/Mixer.h"
#include "plat/display/Stage.h"
#include "plat/image/ImageDecode.h"
#include "plat/loop/Loop.h"
#include "plat/net/FakeHttp.h"
#include "sys/IM.h"
#include "sys/SC.h"

namespace {

constexpr int kWide = 1280;
constexpr int kHigh = 720;
// The shell's own delays on the way to the login menu: 100 ms after the GPU context, 1 ms
// after each of the 30 pictures and once more before the atlases, 50 ms after each of the
// first five atlas steps, 20 ms before the sounds, 1 ms after each of the first eight sounds,
// 10 ms before the menu.
constexpr double kShellTimersMs = 100 + 31 * 1 + 5 * 50 + 20 + 8 * 1 + 10;
// From the first atlas step (1 ms after the last picture) to the end of the sixth.
constexpr double kAtlasSpanMs = 1 + 5 * 50;
// How often the real-clock runs look at the program, and when they give up.
constexpr double kPollMs = 1;
constexpr double kGiveUpMs = 30000;

// The launcher's store lives under XDG_DATA_HOME: a folder of this process, new for each run,
// so that every start finds what a first start finds.
class DataFolder {
 public:
  DataFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("shell_bench_" + std::to_string(::getpid()))) {
    ::setenv("XDG_DATA_HOME", path_.c_str(), 1);
  }
  ~DataFolder() { Clear(); }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;
  void Renew() {
    Clear();
    std::filesystem::create_directories(path_);
  }

 private:
  void Clear() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path path_;
};

// A headless stage on a loop, with a gateway that never answers (the start sends a log line).
struct Harness {
  explicit Harness(plat::Loop::Clock clock) : loop(clock), http(loop) {
    plat::StageOptions o;
    o.headless = true;
    o.width = kWide;
    o.height = kHigh;
    stage = plat::Stage::Create(o);
    stage->attach(loop);
  }
  ~Harness() { stage->detach(); }
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  KE::Settings Settings() const {
    KE::Settings s;
    s.server = "http://127.0.0.1:1";
    return s;
  }

  // Real clock: runs the loop until `done` holds (looked at every kPollMs) or the give-up
  // time passes; answers whether `done` held.
  bool RunUntil(const std::function<bool()>& done) {
    const double end = loop.now() + kGiveUpMs;
    std::function<void()> poll = [&] {
      if (done() || loop.now() > end) {
        loop.quit();
        return;
      }
      loop.setTimeout(kPollMs, poll);
    };
    loop.setTimeout(0, poll);
    loop.run();
    return done();
  }

  plat::Loop loop;
  plat::FakeHttp http;
  std::unique_ptr<plat::Stage> stage;
};

IH* Shell() { return dynamic_cast<IH*>(KE::ITH.get()); }

bool LoginMenuShown() {
  IH* shell = Shell();
  if (!shell || !shell->GetMainIntCtx()) return false;
  return std::dynamic_pointer_cast<LoginManager>(shell->GetMainIntCtx()->GetCustomMenuModule()) !=
         nullptr;
}
bool ShellFailed() {
  IH* shell = Shell();
  return shell && shell->Failed();
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void BM_StartToLoginMenu(benchmark::State& state) {
  bench::NameBaseline(state, "BM_ThemeStartUp/iterations:5/manual_time");
  DataFolder data;
  double wallMs = 0;
  for (auto _ : state) {
    data.Renew();
    Harness s(plat::Loop::Clock::Real);
    const auto start = std::chrono::steady_clock::now();
    {
      GameProgram program(s.loop, *s.stage, s.Settings());
      KE::SVC->SetHttp(&s.http);
      if (!s.RunUntil([] { return LoginMenuShown() || ShellFailed(); }) || ShellFailed()) {
        state.SkipWithError(ShellFailed() ? Shell()->GetFailure().c_str()
                                          : "no login menu in time");
        break;
      }
      const double ms = MsSince(start);
      state.SetIterationTime(ms / 1e3);
      wallMs += ms;
    }
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["wall_ms"] = wallMs / n;
    state.counters["timers_ms"] = kShellTimersMs;
    state.counters["work_ms"] = wallMs / n - kShellTimersMs;
  }
}

// The program as GameProgram makes it, without the game shell.
void BM_ThemeStartUp(benchmark::State& state) {
  DataFolder data;
  for (auto _ : state) {
    data.Renew();
    Harness s(plat::Loop::Clock::Real);
    const auto start = std::chrono::steady_clock::now();
    bool ready = false;
    KE::CreateGameProgram(s.loop);
    {
      KE::AUDIO = std::make_shared<plat::Mixer>(s.loop, plat::Mixer::Output::Null);
      KE::ITM->SetTopCntSup(std::make_shared<FrameBackdrop>());
      KE::SVC->SetHttp(&s.http);
      KE started(true, s.Settings());
      s.stage->root()->addChild(started.node());
      ready = s.RunUntil([] {
        return KE::ITM->ThemeReady() || !KE::ITM->StartupFailure().empty();
      }) && KE::ITM->ThemeReady();
      state.SetIterationTime(MsSince(start) / 1e3);
    }
    KE::ReleaseProgram();
    if (!ready) {
      state.SkipWithError("the theme did not start");
      break;
    }
  }
}

// ---- the atlases ----

plat::BytesRef Embedded(const std::string& name) {
  const std::span<const uint8_t> bytes = plat::EmbeddedFile::Find(name);
  if (bytes.empty()) return nullptr;
  return std::make_shared<plat::Bytes>(bytes.data(), bytes.size());
}

// Virtual clock: delivers the decodes under way, one at a time, as the chain starts them.
void DeliverDecodes(plat::Loop& loop) {
  for (int i = 0; i < 1000 && KH::PendingImageDecodes() > 0; ++i) {
    KH::WaitForImageDecodes();
    loop.runPending();
  }
}

bool AllPicturesDecoded(const IH& shell) {
  const auto& textures = shell.GetTextures();
  if (textures.size() != GameAssets::TexturePictures().size()) return false;
  for (const auto& [name, picture] : textures)
    if (!std::holds_alternative<KH::Bitmap>(picture)) return false;
  return true;
}

void BM_BuildAllAtlases(benchmark::State& state) {
  bench::NameBaseline(state, "BM_DecodeTexturePictures");
  DataFolder data;
  for (auto _ : state) {
    state.PauseTiming();
    data.Renew();
    auto s = std::make_unique<Harness>(plat::Loop::Clock::Virtual);
    auto program = std::make_unique<GameProgram>(s->loop, *s->stage, s->Settings());
    KE::SVC->SetHttp(&s->http);
    IH* shell = Shell();
    // Up to the last picture: the theme's posts, the decodes and the chain's 1 ms steps.
    for (int t = 0; t < 20000 && !shell->Failed() && !AllPicturesDecoded(*shell); ++t) {
      KE::ITM->WaitForIconLibrary();
      DeliverDecodes(s->loop);
      s->loop.advance(1);
    }
    std::string error;
    if (!AllPicturesDecoded(*shell)) {
      error = shell->Failed() ? shell->GetFailure() : "the pictures were not decoded";
    } else {
      // The stage's frames between the steps are not the atlases' work.
      s->loop.setFrameRate(1e-3);
      state.ResumeTiming();
      s->loop.advance(kAtlasSpanMs);
      state.PauseTiming();
      const IH::Atlases& atlases = shell->GetTexture3ds();
      if (shell->Failed()) error = shell->GetFailure();
      else if (atlases.size() != 16 || !atlases.count("TxtCharsTex") ||
               !shell->GetSoundStrs().empty())
        error = "the atlas steps did not end where expected";
    }
    program.reset();
    s.reset();
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.ResumeTiming();
  }
}

bool IsPng(const plat::Bytes& b) { return b.size() >= 4 && b[0] == 0x89 && b[1] == 'P'; }

void BM_DecodeTexturePictures(benchmark::State& state) {
  std::vector<plat::BytesRef> encoded;
  for (const std::string& name : GameAssets::TexturePictures()) {
    plat::BytesRef bytes = Embedded(name);
    if (!bytes) {
      state.SkipWithError(("no embedded picture " + name).c_str());
      return;
    }
    encoded.push_back(std::move(bytes));
  }
  for (auto _ : state) {
    for (const plat::BytesRef& b : encoded) {
      plat::Pixels p = IsPng(*b) ? plat::DecodePng(b->data(), b->size())
                                 : plat::DecodeJpeg(b->data(), b->size());
      benchmark::DoNotOptimize(p.pixels().data());
    }
  }
  state.counters["pictures"] = static_cast<double>(encoded.size());
}

BENCHMARK(BM_ThemeStartUp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToLoginMenu)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTexturePictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAllAtlases)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

KE_BENCHMARK_MAIN()
