// A race frame as the player's machine draws it: the launcher's game program on a headless
// 1280x720 stage (Mesa's llvmpipe, the stage's real GL), a race on the real worker on the track
// fixture's ellipse of 1000 points, driven by the test driver, against three earlier runs that
// wait further and further up the road, so that ghosts are in view for most of the timed frames.
// One timed frame is the whole stage frame: the frame event (the race's step hand-over, camera,
// ghosts, buses, world, ship, HUD and mini-map drawn into the 3D layer) and the stage's drawing
// (the display tree's raster when it changed, the 3D picture and the tree composed), each
// finished on the GPU before its clock stops. Goal: median under 8 ms.
//
// BM_RaceFrame times 450 frames (15 s of racing) of a fresh program and race per run; its
// baseline, BM_ComposeOnly, the stage's drawing alone over the same race (no frame event:
// nothing changes), i.e. what every frame costs before the race draws anything. Counters of the
// race frame: frame_median_ms and frame_max_ms over its frames, world_ms and draw_ms (the two
// parts, means), compose_ms (the drawing in frames without a raster) and rasters (the share of
// frames with one), draws and triangles per frame (every GL draw call on its way to the
// driver), ghosts and buses in view per frame, and the memory: stage_rss_mb once the stage and
// its GL exist, shell_rss_mb and shell_peak_rss_mb when the shell is ready, peak_rss_mb the
// process's peak (VmHWM) from then to the end of the timed frames, the race's loading included
// (goal under 200 MB). The memory is the process's: with repetitions, each run starts from what
// the runs before it left, so the first run's figures are the ones to read.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaselineReporter.h"
#include "IH.h"
#include "KE.h"
#include "KH.h"
#include "RaceBot.h"
#include "TrackFixture.h"
#include "app/GameProgram.h"
#include "codec/RecordCodec.h"
#include "game/ShipBlock.h"
#include "game/WorldBuilder.h"
#include "game/WorldManager.h"
#include "plat/Bytes.h"
#include "plat/display/Event.h"
#include "plat/display/Stage.h"
#include "plat/loop/Loop.h"
#include "plat/loop/SharedBytes.h"
#include "plat/loop/StepWord.h"
#include "plat/net/FakeHttp.h"
#include "sys/IM.h"
#include "sys/SC.h"

namespace {

// The GL draw calls of this process, counted on their way to the driver. The counter must be
// reachable from the C entry points below, which the GL layer calls by name.
struct DrawCount {
  uint64_t draws = 0;
  uint64_t triangles = 0;
};
DrawCount& Counted() {
  static DrawCount count;
  return count;
}

template <typename Fn>
Fn NextGl(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The program's own definitions come first at link time, so the GPU facility and the stage's
// overlay call these; each passes the call on to the driver's.
extern "C" GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                                     const void* indices) {
  static const auto next = NextGl<PFNGLDRAWELEMENTSPROC>("glDrawElements");
  ++Counted().draws;
  Counted().triangles += uint64_t(count / 3);
  next(mode, count, type, indices);
}
extern "C" GL_APICALL void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static const auto next = NextGl<PFNGLDRAWARRAYSPROC>("glDrawArrays");
  ++Counted().draws;
  Counted().triangles += uint64_t(mode == GL_TRIANGLE_STRIP ? std::max(0, count - 2) : count / 3);
  next(mode, first, count);
}

namespace {

constexpr int kWide = 1280;
constexpr int kHigh = 720;
constexpr int kTimedFrames = 450;
constexpr double kFrameMs = 1000.0 / 30;
// Where the earlier runs stop, in checkpoints from the start: each is a recording of one
// checkpoint a step up to there.
constexpr int kGhostStops[] = {40, 120, 240};

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// A line of /proc/self/status in MB (its figures are kB).
double RssMb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024;
  return 0;
}

plat::Value Rec(std::initializer_list<std::pair<const char*, plat::Value>> entries) {
  plat::Value r = plat::Value::NewRecord();
  for (const auto& [k, v] : entries) r.set(k, v);
  return r;
}

// An earlier run as the server hands it out.
plat::Value GhostRun(int rank, int stop) {
  std::vector<uint8_t> steps(size_t(stop) + 1, 1);
  steps[0] = 0;
  plat::BytesRef recording =
      plat::Bytes::Make(RecordCodec::CompressBytes(plat::Bytes(steps), "lzma"));
  return Rec({{"accountid", "ghost-" + std::to_string(rank)},
              {"screenname", "Ghost"},
              {"besttime", 99999},
              {"bestlap", 9999},
              {"position", rank},
              {"rank", rank},
              {"recdata", recording}});
}

plat::Value RaceData() {
  plat::Value runs = plat::Value::NewList();
  int rank = 1;
  for (int stop : kGhostStops) runs.push(GhostRun(rank++, stop));
  return Rec({{"valkey", "bench-key-7c1d"},
              {"ghosts", Rec({{"raceghosts", plat::Value(KH::EncodeData(runs))}})},
              {"mapdata", plat::Value(trackfixture::TrackBytes(trackfixture::Ellipse(1000)))}});
}

// The launcher's game program on a headless stage, its store in a folder of this process.
class RaceProgram {
 public:
  RaceProgram()
      : folder_(std::filesystem::temp_directory_path() /
                ("race_frame_bench_" + std::to_string(::getpid()))),
        http_(loop_) {
    std::filesystem::create_directories(folder_);
    ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    plat::StageOptions o;
    o.headless = true;
    o.width = kWide;
    o.height = kHigh;
    stage_ = plat::Stage::Create(o);
    stage_->attach(loop_);
    stageRssMb_ = RssMb("VmRSS:");
    KE::Settings s;
    s.server = "http://127.0.0.1:1";  // never asked during a race
    program_ = std::make_unique<GameProgram>(loop_, *stage_, s);
    KE::SVC->SetHttp(&http_);
    RunUntil([this] { return Shell().Failed() || Shell().GetIsReady(); }, 60000);
    // The process's peak from here on is the race's: writing 5 resets the high-water mark.
    startPeakMb_ = RssMb("VmHWM:");
    startRssMb_ = RssMb("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
  }
  ~RaceProgram() {
    EndRace();
    program_.reset();
    stage_->detach();
    stage_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  RaceProgram(const RaceProgram&) = delete;
  RaceProgram& operator=(const RaceProgram&) = delete;

  std::string Failure() {
    if (Shell().Failed()) return Shell().GetFailure();
    if (!Shell().GetIsReady()) return "the shell did not start";
    return {};
  }

  // A new race, loaded, counted down and just started, its frames now run by the caller.
  std::string StartRace() {
    EndRace();
    loop_.setFrameRate(30);
    ended_ = false;
    race_ = std::make_shared<WorldManager>(
        "bench-race", RaceData(),
        [this] {
          KE::ITM->GetIntCnt()->addChild(race_);
          Shell().ShowInterface(false);
        },
        [this](const plat::Value&) { ended_ = true; });
    loop_.setTimeout(50, [r = race_] { r->Init(); });
    RunUntil([&] { return race_->GetIsLoaded() || ended_; }, 60000);
    if (!race_->GetIsLoaded()) return "the race did not load";
    word_ = KE::ITM->GetSharedByteArray(WorldManager::kWorkerId, "StepCheck").stepWord();
    std::vector<Vector3D> centres;
    for (const TrackPoint& p : race_->GetWorld()->Points().Points)
      centres.push_back({p.roadintmat[12], p.roadintmat[13], p.roadintmat[14]});
    bot_ = std::make_unique<racebot::RaceBot>(std::move(centres));
    RunUntil(
        [this] {
          word_->waitWhile(WorldManager::kStepGo);
          return race_->GetShipData().RaceStat == WorldManager::kRacing;
        },
        60000);
    if (race_->GetShipData().RaceStat != WorldManager::kRacing) return "the race did not start";
    // From here the caller runs the frames: the loop keeps its timers, posts and SDL events.
    loop_.setFrameRate(1e-3);
    return {};
  }

  void EndRace() {
    if (!race_) return;
    race_->Shutdown();
    race_->removeFromParent();
    race_.reset();
    word_.reset();
  }

  // Untimed: the loop's time up to the next frame, the worker's step done, the driver's presses.
  void BeforeFrame() {
    loop_.advance(kFrameMs);
    word_->waitWhile(WorldManager::kStepGo);
    const ShipBlock& ship = race_->GetShipData();
    racebot::Controls c;
    if (ship.RaceStat == WorldManager::kRacing)
      c = bot_->Drive(ship.ShipTrans, ship.ShipVel, ship.CurSection);
    race_->GetSharedCtrlData()->writeInt32(0, c.DPad);
    race_->GetSharedCtrlData()->writeInt32(4, c.TPad);
  }
  // The stage frame's two parts, each finished on the GPU.
  void FrameEvent() {
    stage_->root()->dispatch(frameEvent_);
    glFinish();
  }
  void Draw() {
    stage_->draw();
    glFinish();
  }

  const WorldManager& race() const { return *race_; }
  // The process's peak since the shell was ready, and how much of it the shell held then.
  double RacePeakRssMb() const { return RssMb("VmHWM:"); }
  double StartRssMb() const { return startRssMb_; }
  double StartPeakMb() const { return startPeakMb_; }
  double StageRssMb() const { return stageRssMb_; }
  uint64_t rasters() const { return stage_->rasterCount(); }

 private:
  static IH& Shell() { return static_cast<IH&>(*KE::ITH); }

  void RunUntil(const std::function<bool()>& done, double ms) {
    for (double t = 0; t < ms && !done(); t += 16) {
      if (KH::PendingImageDecodes() > 0) KH::WaitForImageDecodes();
      loop_.runPending();
      loop_.advance(16);
    }
  }

  double stageRssMb_ = 0, startRssMb_ = 0, startPeakMb_ = 0;
  std::filesystem::path folder_;
  plat::Loop loop_{plat::Loop::Clock::Virtual};
  plat::FakeHttp http_;
  std::unique_ptr<plat::Stage> stage_;
  std::unique_ptr<GameProgram> program_;
  std::shared_ptr<WorldManager> race_;
  bool ended_ = false;
  std::shared_ptr<plat::StepWord> word_;
  std::unique_ptr<racebot::RaceBot> bot_;
  plat::Event frameEvent_{plat::Event::Frame, false};
};

void BM_RaceFrame(benchmark::State& state) {
  bench::NameBaseline(state, "BM_ComposeOnly/iterations:450/manual_time");
  RaceProgram p;
  std::string error = p.Failure();
  if (error.empty()) error = p.StartRace();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> frames;
  frames.reserve(kTimedFrames);
  double worldMs = 0, drawMs = 0, composeMs = 0;
  int composeFrames = 0;
  uint64_t ghosts = 0, buses = 0;
  const uint64_t rastersBefore = p.rasters();
  const DrawCount countedBefore = Counted();
  for (auto _ : state) {
    p.BeforeFrame();
    const auto start = std::chrono::steady_clock::now();
    p.FrameEvent();
    const double world = MsSince(start);
    const uint64_t rasters = p.rasters();
    const auto drawStart = std::chrono::steady_clock::now();
    p.Draw();
    const double draw = MsSince(drawStart);
    state.SetIterationTime((world + draw) / 1e3);
    frames.push_back(world + draw);
    worldMs += world;
    drawMs += draw;
    if (p.rasters() == rasters) composeMs += draw, ++composeFrames;
    ghosts += p.race().GetVisibleGhosts().size();
    buses += p.race().GetVisibleBuses().size();
  }
  const double n = double(state.iterations());
  if (n > 0) {
    std::sort(frames.begin(), frames.end());
    state.counters["frame_median_ms"] = frames[frames.size() / 2];
    state.counters["frame_max_ms"] = frames.back();
    state.counters["world_ms"] = worldMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["compose_ms"] = composeFrames ? composeMs / composeFrames : 0;
    state.counters["rasters"] = double(p.rasters() - rastersBefore) / n;
    state.counters["draws"] = double(Counted().draws - countedBefore.draws) / n;
    state.counters["triangles"] = double(Counted().triangles - countedBefore.triangles) / n;
    state.counters["ghosts"] = double(ghosts) / n;
    state.counters["buses"] = double(buses) / n;
    state.counters["stage_rss_mb"] = p.StageRssMb();
    state.counters["shell_rss_mb"] = p.StartRssMb();
    state.counters["shell_peak_rss_mb"] = p.StartPeakMb();
    state.counters["peak_rss_mb"] = p.RacePeakRssMb();
  }
}
BENCHMARK(BM_RaceFrame)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ComposeOnly(benchmark::State& state) {
  RaceProgram p;
  std::string error = p.Failure();
  if (error.empty()) error = p.StartRace();
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  p.FrameEvent();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    p.Draw();
    state.SetIterationTime(MsSince(start) / 1e3);
  }
}
BENCHMARK(BM_ComposeOnly)->Iterations(kTimedFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

KE_BENCHMARK_MAIN();
