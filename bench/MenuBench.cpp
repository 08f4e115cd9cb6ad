// The screen host's form menus at 1080p: pushing a menu of 30 items and laying it out, and laying
// it out again after the stage turned. The baseline is the work no form can avoid: measuring and
// laying out the same 30 texts as bare text zones, one below the other.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BaselineReporter.h"
#include "KE.h"
#include "KH.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/Interface.h"
#include "cmp/sub/FrameBackdrop.h"
#include "plat/display/Stage.h"
#include "plat/loop/Loop.h"
#include "plat/store/SecretStore.h"
#include "plat/store/Store.h"
#include "sys/IM.h"

namespace {

constexpr int kItems = 30;
constexpr int kWide = 1920;
constexpr int kHigh = 1080;

// A game program on a headless 1080p stage with its real start-up (theme, icon library), its
// store in a folder of its own, and a screen host in the interface layer.
struct MenuProgram {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::Stage> stage;
  std::unique_ptr<KE> start;
  std::filesystem::path folder;
  std::shared_ptr<Interface> host;
  bool ready = false;

  MenuProgram() {
    folder = std::filesystem::temp_directory_path() / ("menu_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    plat::StageOptions o;
    o.headless = true;
    o.width = kWide;
    o.height = kHigh;
    stage = plat::Stage::Create(o);
    stage->attach(loop);
    KE::CreateGameProgram(loop);
    KE::ITM->SetLocalStore(std::make_unique<plat::Store>((folder / "store.sqlite").string()),
                           nullptr);
    KE::ITM->SetTopCntSup(std::make_shared<FrameBackdrop>());
    KE::Settings s;
    s.server = "http://127.0.0.1:1";
    start = std::make_unique<KE>(true, s);
    stage->root()->addChild(start->node());
    for (int i = 0; i < 100 && !KE::ITM->ThemeReady() && KE::ITM->StartupFailure().empty(); ++i) {
      KE::ITM->WaitForIconLibrary();
      KH::WaitForImageDecodes();
      loop.runPending();
    }
    ready = KE::ITM->ThemeReady();
    host = std::make_shared<Interface>();
    KE::ITM->GetIntCnt()->addChild(host);
  }
  ~MenuProgram() {
    host.reset();
    start.reset();
    KE::ReleaseProgram();
    stage->detach();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // What the host's owner does: the smaller of the host's width and the room, the room's height.
  int32_t LayOut(int w, int h) {
    const int32_t width = std::min<int32_t>(host->GetOptimalWidth(), w);
    const int32_t used = host->Scale(width, h);
    host->Move((w - width) / 2, (h - used) / 2);
    return used;
  }
};

std::string Words(int i) {
  static const char* kWords[] = {"Screen", "name", "of", "the", "player", "shown", "on",
                                 "every", "race", "list", "and", "ghost"};
  std::string out;
  for (int k = 0; k < 2 + i % 5; ++k) out += std::string(out.empty() ? "" : " ") + kWords[(i + k) % 12];
  return out;
}

// A settings menu as the game builds them: inputs, texts, checkers, sliders and times in turn,
// with a confirm row.
std::shared_ptr<Form> PushMenu(MenuProgram& p) {
  std::shared_ptr<Form> form =
      p.host->AddFormMenu("Settings", [](const std::shared_ptr<Form>&) {}, "Save", 16);
  for (int i = 0; i < kItems; ++i) {
    const std::string id = "item" + std::to_string(i);
    switch (i % 5) {
      case 0: form->AddInput(id, Words(i), Words(i + 3)); break;
      case 1: form->AddText(id, Words(i), Words(i + 1) + " " + Words(i + 2)); break;
      case 2: form->AddChecker(id, Words(i), i % 2 == 0); break;
      case 3: form->AddSlider(id, Words(i), 40, 0, 100); break;
      default: form->AddTime(id, Words(i), i % 24, i % 60); break;
    }
  }
  return form;
}

void BM_PushFormMenu30Items(benchmark::State& state) {
  bench::NameBaseline(state, "BM_ThirtyTextZonesAlone");
  MenuProgram p;
  if (!p.ready) state.SkipWithError("the theme did not start");
  state.counters["ITS"] = KE::DAT.get("ITS").numberOr(0);
  for (auto _ : state) {
    PushMenu(p);
    p.LayOut(kWide, kHigh);
    state.PauseTiming();
    p.host->RemoveMenu();
    state.ResumeTiming();
  }
}

// The stage turns between landscape and portrait: the menu lays itself out again (its texts'
// measures are cached for both widths after the first turns).
void BM_RelayoutFormMenuOnResize(benchmark::State& state) {
  bench::NameBaseline(state, "BM_ThirtyTextZonesAlone");
  MenuProgram p;
  if (!p.ready) state.SkipWithError("the theme did not start");
  PushMenu(p);
  p.LayOut(kWide, kHigh);
  bool portrait = false;
  for (auto _ : state) {
    portrait = !portrait;
    benchmark::DoNotOptimize(portrait ? p.LayOut(kHigh, kWide) : p.LayOut(kWide, kHigh));
  }
}

// Thirty new text zones with the menu's texts, measured and laid out at the menu's width.
void BM_ThirtyTextZonesAlone(benchmark::State& state) {
  MenuProgram p;
  if (!p.ready) state.SkipWithError("the theme did not start");
  const double its = KE::DAT.get("ITS").numberOr(40);
  const double width = 16 * its;
  for (auto _ : state) {
    plat::NodeRef column = plat::Node::Create();
    p.host->GetCnt()->addChild(column);
    double y = 0;
    for (int i = 0; i < kItems; ++i) {
      auto zone = TextZone::Create(column, "Dat");
      zone->SetText(Words(i) + " " + Words(i + 3));
      const int32_t h = zone->GetHeightFor(width);
      zone->Scale(width, h);
      zone->Move(0, y);
      y += h;
    }
    state.PauseTiming();
    column->removeFromParent();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_ThirtyTextZonesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushFormMenu30Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelayoutFormMenuOnResize)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::BaselineReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
