#pragma once
// The race manager: runs one race on the main thread. It builds the track world, starts the
// race's worker ("game.ShipManager" under the worker id "ShipManager"), hands it the world and
// the ghosts in shared blocks, and then drives the race in lockstep: in every frame in which
// the worker has answered the last "go" (the step word reads 0) it copies the ship block, sets
// the camera, reads the visible ghosts and buses and, unless a menu or box of its own screen
// host pauses the race, writes the next "go". The race ends complete (results handed to the
// shutdown function 2000 ms after the finish), failed (out of time: a box, then nothing) or
// abandoned (Shutdown called: nothing).
//
// Step word: 0 done (worker), 1 go (main), 2 reset (never written here), 3 leave (main, at
// shutdown). Messages, an int32 type at offset 0 of the sender's message block: main to worker
// 1 "load the world", 2 "reset and step"; worker to main 0 "loaded".
//
// Race data it cannot run (no usable validation key, missing or bad track data) is refused: the
// race's node is shown (the ready function runs) with the reason in an acknowledge box whose
// "Ok" shuts the race down without results. A race manager dropped without a shutdown still
// ends its worker and releases the race's meshes, but calls nothing back.
//
// It needs the game handler to be a RaceHost with its render manager, and the stage and the
// loop of the game program. Held by shared_ptr like every node. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vector3D.h"
#include "game/ShipBlock.h"
#include "game/WorldBuilder.h"
#include "gfx3d/QuadGeometry3D.h"
#include "gfx3d/TextGeometry3D.h"
#include "plat/Value.h"
#include "plat/display/Node.h"
#include "plat/loop/Loop.h"
#include "plat/loop/Shared.h"

class Asset;
class Gfx3DManager;
class Interface;
class Mesh3D;
class Obj3D;
class RaceHost;
class SoundStream;
class Texture3D;
namespace plat {
class Channel;
class SharedBytes;
class StepWord;
class Worker;
}  // namespace plat

class WorldManager : public plat::Node {
 public:
  using ReadyFunction = std::function<void()>;
  // Gets the race results after a completed race, an absent value otherwise.
  using ShutDownFunction = std::function<void(const plat::Value& results)>;

  static constexpr const char* kWorkerId = "ShipManager";
  static constexpr const char* kWorkerClass = "game.ShipManager";
  static constexpr int32_t kStepDone = 0;
  static constexpr int32_t kStepGo = 1;
  static constexpr int32_t kStepLeave = 3;
  // The worker's race states in the ship block (-1 before the first step's block is read).
  static constexpr int32_t kCountdown = 1;
  static constexpr int32_t kRacing = 2;
  static constexpr int32_t kFinished = 3;
  static constexpr int32_t kOutOfTime = 4;
  static constexpr int32_t kMessageLoaded = 0;    // worker to main
  static constexpr int32_t kMessageLoadWorld = 1;  // main to worker
  static constexpr int32_t kMessageStart = 2;      // main to worker
  static constexpr int32_t kMessageRefused = 3;    // worker to main: the world does not load
  static constexpr double kLoadMessageDelayMs = 50;
  static constexpr double kShutdownDelayMs = 2000;
  static constexpr double kFieldOfView = 70;
  static constexpr double kNearPlane = 100;
  static constexpr double kFarPlane = 1500000;
  static constexpr const char* RaceCompleteText = "Race Complete...";
  static constexpr const char* RaceFailedText = "Race Failed : Out of time";
  static constexpr const char* LostContextText =
      "Sorry ! 3D Context was lost. Please Close other Applications and Restart App.";
  static constexpr const char* BadKeyText = "Error : the race has no valid validation key";
  static constexpr const char* kControllerSizeKey = "ControllerSize";  // in the local store
  static constexpr const char* BadWorldText = "Error : the race's world could not be loaded";

  // A ghost the worker placed in view: kind 1 the player's own run, 0 a run now ahead of the
  // ghost ranked above it, 2 any other.
  struct VisibleGhost {
    int32_t kind = 2;
    Vector3D pos;
  };
  // A bus near the view: type 1-3, lane 1-4, position in track points (not wrapped).
  using VisibleBus = WorldBuilder::VisibleBus;

  // racedata is the server's answer to the race start: {valkey, ghosts {raceghosts,
  // playerghost}, mapdata}. Throws std::logic_error without a RaceHost game handler with its
  // render manager, or without the stage and the loop.
  WorldManager(std::string raceid, plat::Value racedata, ReadyFunction onready,
               ShutDownFunction onshutdown);
  ~WorldManager() override;
  WorldManager(const WorldManager&) = delete;
  WorldManager& operator=(const WorldManager&) = delete;

  // Starts the worker, hands over the ghosts and builds the track world; the worker is told to
  // load it 50 ms later.
  void Init();
  void OnStageResize();
  void OnIntCtxUpdate();
  // Shows and starts the race (on the worker's "loaded"); once only.
  void StartRace();
  void Update();
  // The arguments are ignored: the race takes the stage's size.
  void Scale(double W, double H);
  void UpdateInterface();
  // Ends the race and hands the results (or nothing) to the shutdown function. Never waits for
  // the worker; a second call does nothing.
  void Shutdown();
  void DisplayRaceFailed();
  void OnRaceFailedConfirm();

  int32_t CW = 0;
  int32_t CH = 0;

  // ---- state, for tests and drivers ----
  bool GetIsLoaded() const { return IsLoaded; }
  bool GetIsPaused() const { return IsPaused; }
  bool GetIsShutDown() const { return IsShutDown; }
  // The ship block as copied after the last step taken.
  const ShipBlock& GetShipData() const { return Ship; }
  const std::vector<VisibleGhost>& GetVisibleGhosts() const { return VisibleGhosts; }
  // The track world's list (empty without a world).
  const std::vector<VisibleBus>& GetVisibleBuses() const;
  // The ghosts kept for the race (their recordings emptied once handed over).
  const std::vector<plat::Value>& GetGhostsData() const { return GhostsData; }
  // Absent until the race completes.
  const plat::Value& GetRaceResults() const { return RaceResults; }
  const std::shared_ptr<Interface>& GetIntCtx() const { return IntCtx; }
  // The track world, null before loading and after shutdown.
  const WorldBuilder* GetWorld() const { return WrlBldr.get(); }
  // The control block: int32 DPad at 0 (-1 left, 0, 1 right), int32 TPad at 4 (1 thrust, 0,
  // -1 brake). Null before Init.
  const std::shared_ptr<plat::SharedBytes>& GetSharedCtrlData() const { return SharedCtrlData; }
  const std::shared_ptr<plat::Worker>& GetWorker() const { return Wkr; }
  // ---- the player's side: controls, HUD, menu, sounds, drawing ----
  int32_t GetControllerSize() const { return ControllerSize; }
  bool GetHasCtlr() const { return HasCtlr; }
  int32_t GetTPad() const { return TPad; }
  int32_t GetDPad() const { return DPad; }
  // The controls layer and the menu button in the screen host's content (null before the first
  // layout of a loaded race and after shutdown).
  const plat::NodeRef& GetIntCnt() const { return IntCnt; }
  const plat::NodeRef& GetMenBut() const { return MenBut; }
  // The HUD words and the countdown text last shown.
  const std::vector<std::string>& GetHudWords() const { return HudWords; }
  const std::string& GetCountDownCT() const { return CountDownCT; }
  int GetVisGhosts() const { return VisGhosts; }
  // The HUD's text for a whole number: its decimal text within the table (0 to 4999), the
  // nearest end of the table outside it.
  static const std::string& HudNumber(int64_t n);

 private:
  // WorldManager.cpp: lost context, refusal, lifetimes.
  void On3DContextLost();
  void OnLostContextConfirm();
  void Refuse(const std::string& text);
  std::shared_ptr<RaceHost> Host() const;
  // A callback that reaches this race manager only while it exists.
  std::function<void()> Guarded(void (WorldManager::*method)());

  // WorldManagerLink.cpp: the worker, its blocks and messages, loading, the end.
  void InitWorker();
  std::shared_ptr<plat::SharedBytes> ShareBlock(const char* name);
  void ShareObject(const char* name, plat::Shared object);
  void LoadRaceData();
  void SendMessageToWorker(int32_t type);
  void OnMessageFromWorker(const plat::Shared& message);
  void HandleNewMessage(int32_t type);
  void LoadMap(const plat::Value& mapdata);
  void InitRendering();
  // Stops listening and timing, ends the worker, disposes the world, clears the blocks and the
  // render manager's meshes. Safe to call again.
  void ReleaseRace();
  void StopListening();

  // WorldManagerFrame.cpp: the frame loop.
  void OnFrame();
  bool DoFrameStep();
  void UpdateSharedData();
  void UpdateBuses();
  void DoHandle();

  // WorldManagerResults.cpp: the end of a race.
  void DoRaceComplete();

  // WorldManagerSound.cpp: the race sounds and the music.
  void LoadSound();
  void StopSound();
  void MuteSound();
  void DoSound();
  void FadeOutMusic();
  void FadeInMusic();
  void PlayMusic();

  // WorldManagerMenu.cpp: the in-race menu.
  void OnMenuDown();
  void DisplayMenu(bool hasresume = true);
  void OnMenuButSel(const std::string& label);
  void DisplayControllerSizeMenu();
  void OnControllerSizeDone(const std::string& label);

  // WorldManagerControls.cpp: touch zones, keys and the control block.
  // The controller size stored in the local store, clamped to 0-100; 30 without a number.
  static int32_t StoredControllerSize();
  // Touch with the holder type "Android", the keyboard otherwise (at LoadMap).
  void ChooseControls();
  void OnControllerChange();
  void UpdateCtrlData();
  void UpdateSharedCtrlData();
  void RemoveCtrls();
  void UpdateButtons();
  // At shutdown: the listening ends, the zones go from IM, the layer and the button from the
  // screen host.
  void ReleaseControls();

  // WorldManagerHud.cpp: the HUD text.
  void UpdateText();

  // WorldManagerRender.cpp: the programs, the mini-map, the ghosts and the frame's drawing.
  void CreateShaders();
  void CreateHudTexture();
  void UpdateMap(bool updatesize = false);
  void CreateGhost();
  // Reads the visible ghosts from the worker and prepares their drawables.
  void UpdateGhosts();
  void RenderGhosts();
  void DoRender();
  // The host's atlas of that key ("HudTex", "TxtCharsTex"); null without one or without a host.
  Texture3D* HostAtlas(const char* key) const;
  // Forgets the race's drawables and text grids (their meshes go with the render manager's).
  void ReleaseDrawing();

  std::string RaceId;
  plat::Value RaceData;
  ReadyFunction OnReady;
  ShutDownFunction OnShutDown;

  std::weak_ptr<RaceHost> HostRef;
  Gfx3DManager* Gfx3DMng = nullptr;  // the host's; valid while the host is
  std::weak_ptr<plat::Node> StageRoot;
  std::shared_ptr<Interface> IntCtx;

  std::shared_ptr<plat::Worker> Wkr;
  std::shared_ptr<plat::StepWord> StepCheck;
  std::shared_ptr<plat::SharedBytes> SharedWorldData, SharedShipData, SharedRecording,
      SharedCtrlData, SharedGhostData, SharedGhosts, SharedBuses, MainToWrkMesDat,
      WkrToMainMesDat;
  std::shared_ptr<plat::Channel> WorkerToMainChannel, MainToWorkerChannel;

  std::string ValidationKey;
  std::vector<plat::Value> GhostsData;
  std::unique_ptr<WorldBuilder> WrlBldr;

  bool IsLoaded = false;
  bool IsPaused = false;
  bool IsSaved = false;
  bool IsFailed = false;
  bool IsRefused = false;
  bool IsShutDown = false;

  ShipBlock Ship;
  std::vector<VisibleGhost> VisibleGhosts;
  plat::Value RaceResults;

  // Controls and menu.
  int32_t ControllerSize = 30;
  bool HasCtlr = true;
  int32_t TPad = 0;
  int32_t DPad = 0;
  uint32_t IntColor = 0x000000;
  double IntAlpha = 0.25;
  plat::NodeRef IntCnt, CtrlBut, MenBut;
  std::shared_ptr<Asset> MenOptIco;
  plat::ListenerId ControllerListener = 0, MenButListener = 0;
  std::string ControllerEvent;  // the IM event listened to

  // Sounds.
  std::shared_ptr<SoundStream> AccelSndStr, StabiSndStr, CrashSndStr, MusicLoopStr;
  double PreColAmt = 0;

  // HUD text.
  std::shared_ptr<Obj3D> TextObj;
  std::unique_ptr<TextGeometry3D> TextGeom, CountGeom;
  std::vector<std::string> HudWords;
  std::vector<std::string> CountDownWords;
  std::string CountDownCT;
  int FCount = 0;

  // Mini-map and ghosts.
  std::shared_ptr<Obj3D> HudObj;
  std::unique_ptr<QuadGeometry3D> MapGeom, MapPosGeom;
  std::shared_ptr<Mesh3D> GhostMesh;
  std::vector<std::shared_ptr<Obj3D>> GhostObjs;
  int VisGhosts = 0;

  plat::ListenerId FrameListener = 0, ResizeListener = 0, HostListener = 0;
  uint64_t ContextLostListener = 0;
  plat::Loop::TimerId MessageTimer = 0, ShutdownTimer = 0;
  bool ShipBlockWarned = false;
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
};
