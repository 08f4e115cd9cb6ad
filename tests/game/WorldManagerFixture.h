#pragma once
// A race manager in the game program on a headless stage with the virtual clock: the real theme,
// a game handler that hosts races with a render manager on the recording GPU facility and the
// track world's atlases, a session logged in through a scripted gateway, and a scripted stand-in
// for the race's worker class. The stand-in runs on the real worker thread of the worker
// program: it answers "load" with "loaded" and, once told to start, performs one scripted step
// for every "go" (writing that step's ship block, recording, ghosts and buses).

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameHandler.h"
#include "KE.h"
#include "KH.h"
#include "TempFolder.h"
#include "TapLabel.h"
#include "TrackFixture.h"
#include "WorldFixture.h"
#include "cmp/cps/Form.h"
#include "cmp/itf/Button.h"
#include "cmp/itf/TextZone.h"
#include "cmp/scr/Interface.h"
#include "cmp/vrt/SoundStream.h"
#include "game/RaceHost.h"
#include "game/ShipBlock.h"
#include "game/WorldManager.h"
#include "gfx3d/Gfx3DManager.h"
#include "gfx3d/Texture3D.h"
#include "plat/audio/Mixer.h"
#include "plat/display/Stage.h"
#include "plat/gpu/GpuRecording.h"
#include "plat/loop/Channel.h"
#include "plat/loop/Loop.h"
#include "plat/loop/SharedBytes.h"
#include "plat/loop/StepWord.h"
#include "plat/loop/Worker.h"
#include "plat/loop/WorkerClasses.h"
#include "plat/net/FakeHttp.h"
#include "plat/store/SecretStore.h"
#include "plat/store/Store.h"
#include "sys/IM.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace racetest {

inline double FakeMeasure(const plat::FontSpec& f) { return f.size * 1.25; }

inline plat::Value Rec(std::initializer_list<std::pair<const char*, plat::Value>> entries) {
  plat::Value r = plat::Value::NewRecord();
  for (const auto& [k, v] : entries) r.set(k, v);
  return r;
}

// The game handler as far as a race uses it.
class FakeRaceHost : public GameHandler, public RaceHost {
 public:
  explicit FakeRaceHost(plat::Loop& loop) : layer(loop) {
    manager = std::make_unique<Gfx3DManager>(layer, [] {});
    atlases = worldtest::MakeAtlases(*manager);
    for (const char* id : {"Accel", "Stabi", "Crash", "CountDown1", "CountDown2"})
      sounds[id] = std::make_shared<SoundStream>("SFX");
    for (const char* id : {"MusicLoop", "Intro"}) sounds[id] = std::make_shared<SoundStream>("Music");
  }
  void Init() override {}
  void Update() override {}
  Gfx3DManager* GetGfx3D() const override { return manager.get(); }
  void DisplayBackGround(bool shown) override { backgrounds.push_back(shown); }
  const Atlases& GetTexture3ds() const override { return atlases; }
  const std::shared_ptr<const plat::Pixels>& GetFrameBmd() const override { return frame; }
  std::shared_ptr<SoundStream> GetSound(const std::string& id) const override {
    auto it = sounds.find(id);
    return it == sounds.end() ? nullptr : it->second;
  }
  void FadeInIntroMusic() override { introFades.push_back("in"); }
  void FadeOutIntroMusic() override { introFades.push_back("out"); }

  // The HUD's atlases as the shell makes them: the marker region of "Hud" and the glyph sheet
  // (which needs the theme's fonts).
  // The world's atlases were made before the render manager had its context: their GPU
  // textures come now, as the shell's come with its start-up, with the textures the shell makes
  // apart from the world's atlases (the opaque ship and the domes).
  void AddTextures() {
    for (const auto& [key, atlas] : atlases)
      if (!manager->GetTexture(atlas->TextureId).valid())
        manager->AddTexture(atlas->TextureId, atlas->Size);
    for (const char* id : {"Ship", "Ghost1", "Ghost2", "Ghost3"}) manager->AddTexture(id, 64);
  }

  void AddHudAtlases() {
    auto hud = std::make_shared<Texture3D>(*manager, "Hud", 2048, false, true);
    plat::Pixels marker(64, 64);
    marker.fill(0xFFFFFFFF);
    hud->CompileTexture("mappnt", marker, 0, 1024, 512, 512);
    hud->UpdateTexture(false);
    atlases["HudTex"] = hud;
    auto chars = std::make_shared<Texture3D>(*manager, "TxtChars", 1024, true, true);
    plat::Value white = Rec({{"R", 255}, {"G", 255}, {"B", 255}, {"A", 95}});
    chars->CreateTextCharsTexture("chars", 1024, 0, 0, 1024, 1024, "testfont", true, white);
    chars->UpdateTexture();
    atlases["TxtCharsTex"] = chars;
  }

  plat::RecordingGpuLayer layer;
  std::unique_ptr<Gfx3DManager> manager;
  Atlases atlases;
  std::shared_ptr<const plat::Pixels> frame;
  std::vector<bool> backgrounds;  // every DisplayBackGround call
  std::map<std::string, std::shared_ptr<SoundStream>> sounds;
  std::vector<std::string> introFades;  // "in" or "out", every fade of the menu music
};

// One scripted step: what the stand-in writes for it.
struct FakeStep {
  ShipBlock block;
  std::vector<uint8_t> recording;  // written when not empty
  std::vector<uint8_t> ghosts;     // the visible ghosts block
  std::vector<uint8_t> buses;      // the visible buses block
};

// The script, set before the worker starts, and what the stand-in reports across the threads.
struct FakeRace {
  std::vector<FakeStep> steps;  // step n takes steps[n], the last one repeating
  // At this step the stand-in writes the ship block, then waits on the shared step word
  // "TestGate" (until it is written or the worker is ended), then writes the rest.
  int holdAt = -1;
  bool answerLoad = true;
  int32_t loadAnswer = 0;  // the message that answers "load"
  std::atomic<int> taken{0};          // steps performed
  std::atomic<size_t> worldBytes{0};  // the world block's size when "load" came
  std::atomic<bool> ended{false};     // the stand-in is gone: its worker program ended
};

class FakeShipManager {
 public:
  explicit FakeShipManager(std::shared_ptr<FakeRace> race) : race_(std::move(race)) {
    worker_ = plat::Worker::Current();
    toMain_ = worker_->getShared("WorkerToMainChannel").channel();
    fromMain_ = worker_->getShared("MainToWorkerChannel").channel();
    wkrMes_ = Block("WkrToMainMesDat");
    mainMes_ = Block("MainToWrkMesDat");
    world_ = Block("SharedWorldData");
    ship_ = Block("SharedShipData");
    recording_ = Block("SharedRecording");
    ghosts_ = Block("SharedGhosts");
    buses_ = Block("SharedBuses");
    fromMain_->listen(*KE::LOOP, [this](const plat::Shared&) { OnMessage(mainMes_->readInt32(0)); });
  }
  ~FakeShipManager() {
    fromMain_->unlisten();
    race_->ended = true;
  }

 private:
  std::shared_ptr<plat::SharedBytes> Block(const char* name) {
    return worker_->getShared(name).bytes();
  }
  void OnMessage(int32_t type) {
    if (type == 1) {
      race_->worldBytes = world_->size();
      world_->clear();
      if (!race_->answerLoad) return;
      wkrMes_->writeInt32(0, race_->loadAnswer);
      toMain_->send(plat::Shared(wkrMes_));
    } else if (type == 2) {
      StepLoop();
    }
  }
  void StepLoop() {
    for (;;) {
      std::shared_ptr<plat::StepWord> word = worker_->getShared("StepCheck").stepWord();
      if (!word) return;
      const int32_t v = word->waitWhile(0);
      if (word->interrupted() || v == 3) return;
      if (v == 1) Step(race_->taken.load());
      word->store(0);
    }
  }
  void Step(int n) {
    const FakeStep& s = race_->steps.at(std::min<size_t>(size_t(n), race_->steps.size() - 1));
    s.block.Write(*ship_);
    if (n == race_->holdAt) {
      if (std::shared_ptr<plat::StepWord> gate = worker_->getShared("TestGate").stepWord())
        gate->waitWhile(0);
    }
    if (!s.recording.empty()) recording_->assign(s.recording.data(), s.recording.size());
    ghosts_->assign(s.ghosts.data(), s.ghosts.size());
    buses_->assign(s.buses.data(), s.buses.size());
    s.block.Write(*ship_);
    ++race_->taken;
  }

  std::shared_ptr<FakeRace> race_;
  plat::Worker* worker_ = nullptr;
  std::shared_ptr<plat::Channel> toMain_, fromMain_;
  std::shared_ptr<plat::SharedBytes> wkrMes_, mainMes_, world_, ship_, recording_, ghosts_, buses_;
};

// A ship block of the given state; racetime also moves the ship so that steps differ.
inline ShipBlock Block(int32_t stat, int32_t racetime = 0, int32_t bestlap = 0) {
  ShipBlock b;
  b.RaceStat = stat;
  b.RaceTime = racetime;
  b.BestLapTime = bestlap;
  b.ShipTrans.m[12] = 1000 + racetime;
  b.ShipPos = {1000.0 + racetime, 50, 2000};
  b.ShipVel = {3, 0, 4};
  b.CamMat.m[12] = 900 + racetime;
  b.CamMat.m[13] = 300;
  b.CurSection = racetime % 7;
  b.StartCountDown = stat == 1 ? 120 : -30;
  return b;
}
inline FakeStep Step(int32_t stat, int32_t racetime = 0, int32_t bestlap = 0) {
  return FakeStep{Block(stat, racetime, bestlap), {}, {}, {}};
}

// The blocks of the link that a shutdown clears.
inline const std::vector<std::string>& ClearedBlocks() {
  static const std::vector<std::string> names = {"SharedWorldData", "SharedShipData",
                                                 "SharedRecording", "SharedCtrlData",
                                                 "SharedGhostData", "SharedGhosts", "SharedBuses"};
  return names;
}

class RaceProgram : public ::testing::Test {
 protected:
  static constexpr int kStageW = 800;
  static constexpr int kStageH = 480;
  static constexpr const char* kRaceId = "race-7";
  static constexpr const char* kValKey = "vk-3f9a2c";
  static constexpr const char* kAccount = "42";

  void SetUp() override {
    plat::StageOptions o;
    o.headless = true;
    o.width = kStageW;
    o.height = kStageH;
    stage = plat::Stage::Create(o);
    stage->attach(loop);
    host = std::make_shared<FakeRaceHost>(loop);
    KE::CreateGameProgram(loop, host);
    KE::AUDIO = std::make_shared<plat::Mixer>(loop, plat::Mixer::Output::Offline);
    KE::ITM->SetFontMeasure(FakeMeasure);
    KE::ITM->SetLocalStore(std::make_unique<plat::Store>(folder.file("store.sqlite")), nullptr);
    KE::SVC->SetHttp(&http);
    KE::Settings s;
    s.server = "http://127.0.0.1:1";
    s.holderType = HolderType();
    start = std::make_unique<KE>(true, s);
    stage->root()->addChild(start->node());
    for (int i = 0; i < 100 && !KE::ITM->ThemeReady() && KE::ITM->StartupFailure().empty(); ++i) {
      KE::ITM->WaitForIconLibrary();
      KH::WaitForImageDecodes();
      loop.runPending();
    }
    ASSERT_TRUE(KE::ITM->ThemeReady()) << KE::ITM->StartupFailure();
    ASSERT_NE(host->layer.recording(), nullptr) << "the render manager has its context";
    host->AddHudAtlases();
    host->AddTextures();
    plat::WorkerClasses::Register(WorldManager::kWorkerClass,
                                  [race = race] { return std::make_shared<FakeShipManager>(race); });
  }

  // The holder the program runs on ("Android" takes the touch controls).
  virtual std::string HolderType() const { return "Desktop"; }

  void TearDown() override {
    wm.reset();
    start.reset();
    KE::ReleaseProgram();
    host.reset();
    stage->detach();
  }

  // Logs the session in as account `id` through the scripted gateway.
  void LogIn(plat::Value id = kAccount) {
    http.setResponder([id](const plat::HttpRequest&) {
      plat::Value data = Rec({{"sessionkey", "K1"}, {"screenname", "Ann"}, {"accountid", id}});
      return plat::FakeHttp::Reply(200, KH::EncodeData(Rec({{"stat", "ok"}, {"data", data}})));
    });
    KE::UDH->Login("ann@example.org", UD::EncryptPassword("secret"));
    loop.advance(1);
    ASSERT_EQ(KE::UDH->GetLoginStatus(), "LoggedIn");
  }

  static plat::BytesRef Track(int points = 400) {
    return trackfixture::TrackBytes(trackfixture::Ellipse(points));
  }
  static plat::Value RaceData(plat::Value valkey = kValKey, plat::Value ghosts = Rec({}),
                              plat::Value mapdata = Track()) {
    plat::Value data = plat::Value::NewRecord();
    if (!valkey.isAbsent()) data.set("valkey", valkey);
    data.set("ghosts", ghosts);
    if (!mapdata.isAbsent()) data.set("mapdata", mapdata);
    return data;
  }

  // Makes the race manager and runs its Init; its node joins the interface layer when it is
  // ready, as the race list does.
  void Init(plat::Value racedata = RaceData()) {
    wm = std::make_shared<WorldManager>(
        kRaceId, std::move(racedata),
        [this] {
          ++readies;
          KE::ITM->GetIntCnt()->addChild(wm);
        },
        [this](const plat::Value& results) { shutdowns.push_back(results); });
    wm->Init();
    if (!KE::ITM->GetSharedByteArray(WorldManager::kWorkerId, "StepCheck").isNone()) TakeLink();
  }
  // Keeps the link's objects, to look at them after the race manager has let them go.
  void TakeLink() {
    IM& im = *KE::ITM;
    word = im.GetSharedByteArray(WorldManager::kWorkerId, "StepCheck").stepWord();
    for (const char* name :
         {"SharedWorldData", "SharedShipData", "SharedRecording", "SharedCtrlData",
          "SharedGhostData", "SharedGhosts", "SharedBuses", "MainToWrkMesDat", "WkrToMainMesDat"})
      blocks[name] = im.GetSharedByteArray(WorldManager::kWorkerId, name).bytes();
    worker = wm->GetWorker();
  }
  // Runs the loop until the worker's "loaded" has started the race.
  void AwaitStart() {
    loop.advance(WorldManager::kLoadMessageDelayMs);
    for (int i = 0; i < 600 && !wm->GetIsLoaded(); ++i) {
      loop.waitForPost(100);
      loop.runPending();
    }
    ASSERT_TRUE(wm->GetIsLoaded()) << "the worker answered the world";
  }
  void Start(plat::Value racedata = RaceData()) {
    Init(std::move(racedata));
    AwaitStart();
  }

  // One frame once the worker has answered the last "go" (at once when none is out).
  void Frame() {
    word->waitWhile(WorldManager::kStepGo);
    loop.runFrames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the race manager has read a ship block of this state.
  void RunUntilStat(int32_t stat, int maxFrames = 100) {
    for (int i = 0; i < maxFrames && wm->GetShipData().RaceStat != stat; ++i) Frame();
    ASSERT_EQ(wm->GetShipData().RaceStat, stat);
  }

  Interface& IntCtx() { return *wm->GetIntCtx(); }
  std::string Acknowledged() {
    std::shared_ptr<Form> box = IntCtx().GetAcknowledge();
    return box ? box->GetTextZone("tzone")->GetText() : "(no acknowledge box)";
  }
  std::string Message() {
    return IntCtx().GetMessage() ? IntCtx().GetMessage()->GetText() : "(no message)";
  }
  // Presses "Ok" of the race's acknowledge box through the stage.
  void PressOk() {
    std::shared_ptr<Form> box = IntCtx().GetAcknowledge();
    ASSERT_TRUE(box) << "an acknowledge box shows";
    ASSERT_TRUE(box->GetButton("men"));
    EXPECT_TRUE(TapLabel(*stage, *box->GetButton("men"), "Ok")) << "no Ok";
  }

  // After a shutdown: the worker ended and forgotten, the link's blocks cleared, the race's
  // meshes released and the 2D background shown again.
  void ExpectReleased() {
    EXPECT_TRUE(wm->GetIsShutDown());
    EXPECT_TRUE(KE::ITM->GetSharedByteArray(WorldManager::kWorkerId, "StepCheck").isNone())
        << "the interface manager keeps no worker for the race";
    ASSERT_TRUE(worker);
    EXPECT_EQ(worker->state(), plat::Worker::State::Terminated);
    EXPECT_TRUE(race->ended) << "the worker program has ended";
    EXPECT_EQ(wm->GetWorker(), nullptr);
    EXPECT_EQ(word->load(), 0);
    for (const std::string& name : ClearedBlocks())
      EXPECT_EQ(blocks[name]->size(), 0u) << name << " is cleared";
    EXPECT_EQ(host->manager->MeshRegistrySize(), 0u);
    EXPECT_EQ(wm->GetWorld(), nullptr);
    ASSERT_FALSE(host->backgrounds.empty());
    EXPECT_TRUE(host->backgrounds.back()) << "the 2D background shows again";
  }

  plat::Loop loop{plat::Loop::Clock::Virtual};
  TempFolder folder;
  plat::FakeHttp http{loop};
  std::unique_ptr<plat::Stage> stage;
  std::shared_ptr<FakeRaceHost> host;
  std::unique_ptr<KE> start;
  std::shared_ptr<FakeRace> race = std::make_shared<FakeRace>();
  std::shared_ptr<WorldManager> wm;
  int readies = 0;
  std::vector<plat::Value> shutdowns;
  std::shared_ptr<plat::StepWord> word;
  std::map<std::string, std::shared_ptr<plat::SharedBytes>> blocks;
  std::shared_ptr<plat::Worker> worker;
};

}  // namespace racetest
