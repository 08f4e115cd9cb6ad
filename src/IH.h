#pragma once
// The game shell: the game program's handler. It owns what the game needs before and around a
// race: the embedded pictures and sounds, the one render manager, the texture atlases of the
// race, the sound streams, and the screen the menus live on (the background, a top strip with
// the logo and the application menu, and the main screen host that shows every menu).
//
// Start-up is a chain of short steps on the main thread, each started by the one before it
// (an image decode's completion or a one-shot timer), so that at most one decode or one heavy
// step is under way at a time and only one step's pictures are alive at once:
//   decode the background, the frame and the logo, one after the other; show "Loading...";
//   create the render manager; 100 ms after its first GPU context decode the 30 texture
//   pictures one at a time (1 ms apart); build the atlases in six steps (50 ms apart); 20 ms
//   later load the nine sounds (1 ms apart); 10 ms later, once the GPU context and the assets
//   are both ready, remove the message and open the login menu with the menu music.
// A picture or sound that is missing or cannot be decoded, or a step that fails, stops the
// chain with "Error : " and the reason in the main host (and in the log).
//
// Objects that the shared record cannot hold (bitmaps, atlases, streams, the render manager)
// are reached through the getters below instead of DAT keys; DAT keeps only plain values. A race
// reaches the few of them it needs through RaceHost.
//
// Held by shared_ptr as KE's ITH. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "GameHandler.h"
#include "KH.h"
#include "game/RaceHost.h"
#include "plat/Bytes.h"
#include "plat/Pixels.h"
#include "plat/audio/Mp3DecodeAhead.h"
#include "plat/display/Node.h"

class Button;
class Gfx3DManager;
class Interface;
class LoginManager;
class SoundStream;
class Texture3D;

class IH : public GameHandler, public RaceHost {
 public:
  static constexpr const char* LoadingText = "Loading...";
  static constexpr const char* LostContextText =
      "Sorry ! 3D Context was lost. Please Close other Applications and Restart App.";
  static constexpr const char* EditorText = "Error : Has Seasons Editor";
  static constexpr double kIntroStartMs = 17000;

  // Where the shell's outside pieces come from. Left empty, each takes the program's own: the
  // embedded files, and a render manager on the interface manager's stage.
  struct Sources {
    // The encoded bytes of an embedded asset; null when the program carries none by the name.
    std::function<plat::BytesRef(const std::string& name)> Asset;
    // Makes the render manager; `ready` runs once its first GPU context exists.
    std::function<std::unique_ptr<Gfx3DManager>(std::function<void()> ready)> Gfx3D;
  };
  // A texture picture: its encoded bytes until it is decoded, then the picture.
  using TexturePicture = std::variant<plat::BytesRef, KH::Bitmap>;
  using Atlases = std::map<std::string, std::shared_ptr<Texture3D>>;
  using Streams = std::map<std::string, std::shared_ptr<SoundStream>>;

  IH();
  explicit IH(Sources sources);
  ~IH() override;
  IH(const IH&) = delete;
  IH& operator=(const IH&) = delete;

  // ---- the game handler ----
  // Builds the screen, applies the stored volumes, sends "App Launch" and starts the chain.
  void Init() override;
  // Lays the shell out: background and logo (only when the stage size changed), the main host
  // centred below the strip, the application menu and the strip.
  void Update() override;

  // ---- operations for the race, the race list and the menus ----
  void OnIntCtxUpdate(plat::Event& e);
  void InitGfx3D();
  void OnGfx3DMngInit();
  // "Game.SendLog": nothing is shown and its reply and failures are ignored.
  void SendLog(const std::string& logdata);
  void DisplayBackGround(bool shown) override;
  void ShowInterface(bool shown);
  void HideGfx3D(bool hidden);
  Gfx3DManager* GetGfx3D() const override { return Gfx3DMng.get(); }
  void FadeInIntroMusic() override;
  void FadeOutIntroMusic() override;
  // Back to the login menu without logging in by itself: the stored login record is removed.
  void Logout();
  void DisposeTextures();
  void DisposeTexture(const std::string& name);

  // ---- state, for the race and tests ----
  bool GetGfx3DMngReady() const { return Gfx3DMngReady; }
  bool GetAssetsReady() const { return AssetsReady; }
  bool GetIsReady() const { return IsReady; }
  bool GetIsLoggedIn() const { return IsLogggedIn; }
  // The chain stopped on an error (shown in the main host).
  bool Failed() const { return !Failure.empty(); }
  const std::string& GetFailure() const { return Failure; }
  double GetStartupTime() const { return StartupTime; }
  double GetTexMut() const { return texmut; }
  double GetDisAlpha() const { return DisAlpha; }
  const std::shared_ptr<const plat::Pixels>& GetBackgroungBmd() const { return BackgroungBmd; }
  const std::shared_ptr<const plat::Pixels>& GetFrameBmd() const override { return FrameBmd; }
  const std::shared_ptr<const plat::Pixels>& GetLogoBmd() const { return LogoBmd; }
  // Texture picture name -> bytes or picture, while the start-up holds them.
  const std::map<std::string, TexturePicture>& GetTextures() const { return Textures; }
  // The atlases by their keys ("Building" ... "TxtCharsTex"), and the sounds by their ids.
  const Atlases& GetTexture3ds() const override { return Texture3ds; }
  const Streams& GetSoundStrs() const { return SoundStrs; }
  std::shared_ptr<SoundStream> GetSound(const std::string& id) const override;

  // ---- the screen ----
  const plat::NodeRef& GetIntBck() const { return IntBck; }
  const plat::NodeRef& GetMainMenuCnt() const { return MainMenuCnt; }
  const plat::NodeRef& GetIntMenBck() const { return IntMenBck; }
  const plat::NodeRef& GetIntBckLogo() const { return IntBckLogo; }
  const std::shared_ptr<Button>& GetMenBut() const { return MenBut; }
  const std::shared_ptr<Interface>& GetMainIntCtx() const { return MainIntCtx; }
  // How often the background and the logo were drawn.
  int GetBackgroundDraws() const { return BackgroundDraws; }
  // The entries the application menu holds now.
  std::vector<std::string> MenuEntries() const;
  // Whether the program holds a season editor: this one has none.
  static bool HasSeasonsEditor() { return false; }

 private:
  using Step = void (IH::*)();
  using Decoded = void (IH::*)(KH::Bitmap bitmap, const std::string& name);
  struct SoundEntry {
    std::string id;
    plat::BytesRef bytes;
    std::string kind;  // "MP3", "MP3Bytes" or "WAVBytes"
    std::string group;  // "Music" or "SFX"
  };
  // One atlas of the race and where its regions come from (IHAtlases.cpp).
  struct AtlasPlan;
  using Composed = std::map<std::string, KH::Bitmap>;
  // The picture a step makes for a region, by source name; nullptr for the texture pictures.
  using Composer = std::function<const plat::Pixels*(const std::string& source)>;

  // ---- the chain's machinery (IHStartup.cpp) ----
  // Runs `step` after `ms` on the loop's clock; the shell keeps one such timer at a time.
  void After(double ms, Step step);
  void Run(Step step);
  void Decode(const std::string& name, plat::BytesRef bytes, Decoded done);
  void Fail(const std::string& what);
  // Two garbage collections in a row.
  void Collect();
  plat::BytesRef Asset(const std::string& name) const;

  // ---- start-up chain (IHStartup.cpp) ----
  void BuildScreen();
  void ApplyStoredVolumes();
  void OnBackgroungImgLoaded(KH::Bitmap bitmap, const std::string& name);
  void OnFrameLoaded(KH::Bitmap bitmap, const std::string& name);
  void OnLogoLoaded(KH::Bitmap bitmap, const std::string& name);
  void On3DContextLost();
  void OnLostContextConfirm();
  void CheckIfReady();
  void OnInterfaceReady();
  void InitTextures();
  void LoadTextures();
  void OnTextureLoaded(KH::Bitmap bitmap, const std::string& name);
  // The nine sounds with their bytes; the MP3 ones start decoding on a thread of their own at
  // once, so that the sound steps at the end of the chain find them decoded.
  void PlanSounds();
  void InitSounds();
  void LoadNextSounds();
  // Loads the entry into its stream; false when it gave no sound.
  bool LoadSound(SoundStream& stream, const SoundEntry& entry);

  // ---- atlases (IHAtlases.cpp) ----
  void CreateTextures();
  void CreateTextures2();
  void CreateTextures3();
  void CreateTextures4();
  void CreateTextures5();
  void CreateTextures6();
  // Creates the atlas of the plan, keeps it in Texture3ds, compiles its regions in order from
  // what `compose` makes or else from Textures, and uploads it (keeping its drawing bitmap when
  // `keepDrawing`). A composed picture is used before the next one is asked for, so a step may
  // compose every region's picture on one canvas.
  std::shared_ptr<Texture3D> BuildAtlas(const AtlasPlan& plan, const Composer& compose = {},
                                        bool keepDrawing = false);
  static Composer From(const Composed& composed);
  const plat::Pixels& SourcePicture(const std::string& name, const Composer& compose = {}) const;
  // Ends an atlas step: the sources no later step needs go, then the next step.
  void EndAtlasStep(const std::vector<std::string>& disposed, double delayMs, Step next);
  // The composites, drawn on `canvas` (made or cleared to the side first).
  void CreateBuildingWall(plat::Pixels& canvas, const plat::Pixels& wall,
                          const plat::Pixels& window, double side) const;
  void CreateSideWall(plat::Pixels& canvas, const plat::Pixels& wall,
                      const plat::Pixels* overlay) const;
  static void DrawOver(plat::Pixels& canvas, const plat::Pixels& picture, double x, double y);
  KH::Bitmap CreateGhostTexture(uint32_t rgb) const;
  KH::Bitmap CreateMapPointBmd() const;
  int AtlasSide(const AtlasPlan& plan) const;

  // ---- layout and menus (IHLayout.cpp, IH.cpp) ----
  void UpdateBackGround();
  void UpdateInterface();
  void UpdateMenuStrip();
  void OnMenButSel(const std::string& label);
  void DisplayLogin(bool autologin = false);
  void OnLoginDone();
  void OnMenuOpen(plat::Event& e);
  void OnMenuClose(plat::Event& e);
  void PlayOnce(const std::string& id);
  // A callback that reaches this shell only while it exists.
  template <typename... Args>
  std::function<void(Args...)> Guarded(void (IH::*method)(Args...));

  Sources Src;

  // The screen.
  plat::NodeRef IntBck, MainMenuCnt, IntMenBck, IntBckLogo;
  std::shared_ptr<Button> MenBut;
  std::shared_ptr<Interface> MainIntCtx;
  std::vector<std::string> MenButItems;

  // The pictures, the render manager and what the chain builds. The atlases refer to the
  // render manager, so they are declared after it and go first.
  std::shared_ptr<const plat::Pixels> BackgroungBmd, FrameBmd, LogoBmd;
  std::unique_ptr<Gfx3DManager> Gfx3DMng;
  std::map<std::string, TexturePicture> Textures;
  Atlases Texture3ds;
  std::vector<SoundEntry> Sounds;
  std::unique_ptr<plat::Mp3DecodeAhead> SoundDecodes;
  size_t CurSnd = 0;
  Streams SoundStrs;

  bool Gfx3DMngReady = false;
  double StartupTime = 0;
  bool AssetsReady = false;
  bool IsReady = false;
  bool IsLogggedIn = false;
  int BckWid = 0, BckHei = 0;
  int BackgroundDraws = 0;
  double texmut = 0.5;
  double DisAlpha = 0.95;
  std::string Failure;

  uint64_t ChainTimer = 0;
  uint64_t ContextLostListener = 0;
  plat::ListenerId HostListener = 0, MenuOpenListener = 0, MenuCloseListener = 0;
  // Cleared by the destructor: what late decodes, timers and callbacks check first.
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
};

template <typename... Args>
std::function<void(Args...)> IH::Guarded(void (IH::*method)(Args...)) {
  return [this, alive = std::weak_ptr<bool>(Alive), method](Args... args) {
    if (alive.lock()) (this->*method)(args...);
  };
}
