// The start-up chain: the interface pictures, the render manager, the texture pictures and the
// sounds, each step started by the one before it.

#include <exception>
#include <stdexcept>

#include "GameAssets.h"
#include "IH.h"
#include "KE.h"
#include "cmp/itf/Button.h"
#include "cmp/scr/Interface.h"
#include "cmp/vrt/SoundStream.h"
#include "game/VolumeSettings.h"
#include "gfx3d/Gfx3DManager.h"
#include "plat/Log.h"
#include "plat/loop/Loop.h"
#include "sys/IM.h"

namespace {

// Drives start-up as a chain of member functions on the loop's thread: a step ends by asking After
// for a timer or Decode for a picture, and that callback enters the next step. ChainTimer holds
// the one pending timer, and callbacks hold Alive weakly so that they do nothing once the shell is
// gone. Exceptions and unreadable data meet in Fail, after which Run and the decode callbacks
// refuse to go on. Init must come first, because it builds the nodes and plans the sounds that
// later steps use. The login menu opens only when both Gfx3DMngReady and AssetsReady are set.
constexpr const char* kFacility = "app";

constexpr double kTexturesAfterContextMs = 100;
constexpr double kBetweenPicturesMs = 1;
// With the nine planned sounds the chain waits at least 18 ms here: eight gaps of 1 ms, then
// kReadyAfterSoundsMs.
constexpr double kBetweenSoundsMs = 1;
constexpr double kReadyAfterSoundsMs = 10;

std::string PictureFailure(const std::string& name) {
  return "The picture " + name + " cannot be read";
}

}  // namespace

// ---- machinery ----

void IH::After(double ms, Step step) {
  // Allows one pending step at a time: a second call before the timer fires replaces the first
  // step instead of queueing behind it.
  if (!KE::LOOP) throw std::logic_error("the game shell needs the program's loop");
  if (ChainTimer != 0) KE::LOOP->cancel(ChainTimer);
  ChainTimer = KE::LOOP->setTimeout(ms, [this, alive = std::weak_ptr<bool>(Alive), step] {
    if (!alive.lock()) return;
    // Cleared before the step runs, since the step may call After itself and would otherwise
    // cancel a timer that has already fired.
    ChainTimer = 0;
    Run(step);
  });
}

// A step that throws stops the chain with its reason on the screen, instead of ending the run
// from inside the loop.
void IH::Run(Step step) {
  if (Failed()) return;
  try {
    (this->*step)();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

// Null or empty bytes fail at once, without a decode. Otherwise exactly one of the two callbacks
// carries the chain on or stops it, and name travels along to identify the picture.
void IH::Decode(const std::string& name, plat::BytesRef bytes, Decoded done) {
  if (!bytes || bytes->empty()) {
    Fail(PictureFailure(name));
    return;
  }
  std::weak_ptr<bool> alive = Alive;
  KH::LoadImage(
      std::move(bytes),
      [this, alive, name, done](KH::Bitmap bitmap, const plat::Value&) {
        // The lifetime test must stay first, because Failed() reads this object.
        if (!alive.lock() || Failed()) return;
        if (!bitmap || bitmap->empty()) {
          Fail(PictureFailure(name));
          return;
        }
        try {
          (this->*done)(std::move(bitmap), name);
        } catch (const std::exception& e) {
          Fail(e.what());
        }
      },
      plat::Value(name),
      [this, alive, name](const plat::Value&) {
        if (alive.lock()) Fail(PictureFailure(name));
      });
}

void IH::Fail(const std::string& what) {
  // The first failure wins: later ones neither replace the reason nor log again.
  if (Failed()) return;
  Failure = what;
  if (ChainTimer != 0 && KE::LOOP) KE::LOOP->cancel(ChainTimer);
  ChainTimer = 0;
  plat::LogError(kFacility, "start-up stopped: " + what);
  // A failure before BuildScreen has made MainIntCtx reaches only the log.
  if (MainIntCtx) MainIntCtx->DisplayMessage("Error : " + what);
}

void IH::Collect() {
  if (!KE::ITM) return;
  KE::ITM->GarbageCollect();
  KE::ITM->GarbageCollect();
}

// ---- steps 1 to 5: the screen, the volumes, the interface pictures, the render manager ----

void IH::Init() {
  // MainIntCtx doubles as the mark that start-up has begun, so a repeated call changes nothing.
  if (MainIntCtx) return;
  BuildScreen();
  ApplyStoredVolumes();
  SendLog("App Launch");
  // Done before the first picture so that the MP3 data is handed over early; LoadSound takes the
  // results much later.
  PlanSounds();
  Decode("Background", Asset("Background"), &IH::OnBackgroungImgLoaded);
}

void IH::BuildScreen() {
  if (!KE::ITM) throw std::logic_error("the game shell needs the interface manager");
  IntBck = plat::Node::Create();
  IntBck->name = "IntBck";
  KE::ITM->GetBckCnt()->addChild(IntBck);
  MainMenuCnt = plat::Node::Create();
  MainMenuCnt->name = "MainMenuCnt";
  KE::ITM->GetIntCnt()->addChild(MainMenuCnt);
  IntMenBck = plat::Node::Create();
  IntMenBck->name = "IntMenBck";
  MainMenuCnt->addChild(IntMenBck);
  IntBckLogo = plat::Node::Create();
  IntBckLogo->name = "IntBckLogo";
  MainMenuCnt->addChild(IntBckLogo);
  MenButItems = {""};
  MenBut = std::make_shared<Button>(Guarded(&IH::OnMenButSel), MenButItems);
  MenBut->name = "MenBut";
  MenBut->setVisible(false);
  MainMenuCnt->addChild(MenBut);
  MainIntCtx = std::make_shared<Interface>();
  MainIntCtx->name = "MainIntCtx";
  MainMenuCnt->addChild(MainIntCtx);
  HostListener = MainIntCtx->addListener(Interface::ChangeEvent, Guarded(&IH::OnIntCtxUpdate));
}

void IH::ApplyStoredVolumes() {
  std::optional<VolumeSettings> stored = VolumeSettings::Read();
  // On a first run the defaults are stored and then applied, so both paths end in Apply.
  if (!stored) {
    stored = VolumeSettings();
    stored->Store();
  }
  stored->Apply();
}

void IH::OnBackgroungImgLoaded(KH::Bitmap bitmap, const std::string& /*name*/) {
  BackgroungBmd = std::move(bitmap);
  Decode("Frame", Asset("Frame"), &IH::OnFrameLoaded);
}

void IH::OnFrameLoaded(KH::Bitmap bitmap, const std::string& /*name*/) {
  FrameBmd = std::move(bitmap);
  Decode("Logo", Asset("Logo"), &IH::OnLogoLoaded);
}

void IH::OnLogoLoaded(KH::Bitmap bitmap, const std::string& /*name*/) {
  LogoBmd = std::move(bitmap);
  // The frame waits until all three pictures are decoded; the loading text then stays up until
  // CheckIfReady removes it.
  MainIntCtx->SetFrame(FrameBmd);
  MainIntCtx->DisplayMessage(LoadingText);
  InitGfx3D();
}

void IH::OnIntCtxUpdate(plat::Event& /*e*/) { Update(); }

void IH::InitGfx3D() {
  // This callback must not run inside the factory or the constructor: OnGfx3DMngInit uses
  // Gfx3DMng, which is assigned only after they return.
  std::function<void()> ready = Guarded(&IH::OnGfx3DMngInit);
  Gfx3DMng = Src.Gfx3D ? Src.Gfx3D(std::move(ready)) : std::make_unique<Gfx3DManager>(ready);
}

void IH::OnGfx3DMngInit() {
  Gfx3DMngReady = true;
  StartupTime = KE::LOOP ? KE::LOOP->now() : 0;
  std::function<void()> lost = Guarded(&IH::On3DContextLost);
  ContextLostListener = Gfx3DMng->AddEventListener(Gfx3DManager::kContextLost, std::move(lost));
  After(kTexturesAfterContextMs, &IH::InitTextures);
}

// ---- step 6: the texture pictures, one decode at a time ----

void IH::InitTextures() {
  for (const std::string& name : GameAssets::TexturePictures()) Textures[name] = Asset(name);
  LoadTextures();
}

// An entry holds either bytes (still to decode) or a bitmap (done). Each pass starts one decode
// for the first entry with bytes and leaves; for example, with the first of three done, it skips
// that one and decodes the second. A pass that finds no bytes moves on to CreateTextures.
void IH::LoadTextures() {
  for (const auto& [name, picture] : Textures) {
    if (const plat::BytesRef* bytes = std::get_if<plat::BytesRef>(&picture)) {
      Decode(name, *bytes, &IH::OnTextureLoaded);
      return;
    }
  }
  Collect();
  After(kBetweenPicturesMs, &IH::CreateTextures);
}

void IH::OnTextureLoaded(KH::Bitmap bitmap, const std::string& name) {
  // Replacing the bytes with the bitmap is what lets the next pass go beyond this entry; it also
  // drops the map's hold on the encoded data before Collect.
  Textures[name] = std::move(bitmap);
  Collect();
  After(kBetweenPicturesMs, &IH::LoadTextures);
}

// ---- steps 8 to 11: the sounds, then the login menu ----

void IH::PlanSounds() {
  // The table order is the loading order. LoadSound picks the loader by kind, and group goes to
  // the SoundStream constructor.
  struct Plan {
    const char* id;
    const char* kind;
    const char* group;
  };
  static const Plan kSounds[] = {
      {"Accel", "MP3Bytes", "SFX"},   {"Stabi", "MP3Bytes", "SFX"},
      {"Crash", "MP3", "SFX"},        {"MusicLoop", "WAVBytes", "Music"},
      {"Intro", "MP3", "Music"},      {"OpenMenu", "MP3", "SFX"},
      {"CloseMenu", "MP3", "SFX"},    {"CountDown1", "MP3", "SFX"},
      {"CountDown2", "MP3", "SFX"}};
  Sounds.clear();
  std::vector<plat::BytesRef> mp3;
  for (const Plan& p : kSounds) {
    Sounds.push_back({p.id, Asset(p.id), p.kind, p.group});
    const SoundEntry& entry = Sounds.back();
    // MusicLoop is WAV and stays out, so at most eight of the nine go to the decoder. A sound
    // without data is skipped here and stops the chain later, in LoadSound.
    if (entry.kind != "WAVBytes" && entry.bytes) mp3.push_back(entry.bytes);
  }
  SoundDecodes = std::make_unique<plat::Mp3DecodeAhead>(std::move(mp3));
}

void IH::InitSounds() {
  SoundStrs.clear();
  // Normally the plan from Init is still there; the list is empty after a completed run, which
  // clears it.
  if (Sounds.empty()) PlanSounds();
  CurSnd = 0;
  LoadNextSounds();
}

bool IH::LoadSound(SoundStream& stream, const SoundEntry& entry) {
  if (!entry.bytes || entry.bytes->empty()) return false;
  // Holds entry by reference and reads SoundDecodes, so it may be called only while both are
  // intact; LoadNextSounds resets the bytes right after loading.
  auto decoded = [this, &entry] { return SoundDecodes->take(entry.bytes); };
  if (entry.kind == "MP3Bytes") {
    stream.LoadDecodedMp3Bytes(decoded);
  } else if (entry.kind == "WAVBytes") {
    stream.LoadWavBytes(entry.bytes);
  } else {
    stream.LoadDecodedMp3(decoded);
  }
  return stream.HasSound();
}

void IH::LoadNextSounds() {
  if (CurSnd >= Sounds.size()) return;
  SoundEntry& entry = Sounds[CurSnd];
  auto stream = std::make_shared<SoundStream>(entry.group);
  SoundStrs[entry.id] = stream;
  if (!LoadSound(*stream, entry)) {
    Fail("The sound " + entry.id + " cannot be read");
    return;
  }
  // The encoded data is released as soon as its stream is loaded, before Collect runs.
  entry.bytes.reset();
  ++CurSnd;
  if (CurSnd == Sounds.size()) {
    // entry refers into this list, so nothing may use it from here on.
    Sounds.clear();
    SoundDecodes.reset();
    AssetsReady = true;
    Collect();
    After(kReadyAfterSoundsMs, &IH::CheckIfReady);
    return;
  }
  Collect();
  After(kBetweenSoundsMs, &IH::LoadNextSounds);
}

void IH::CheckIfReady() {
  // Nothing here schedules another check: if a flag is still unset, the chain ends quietly.
  IsReady = Gfx3DMngReady && AssetsReady;
  if (!IsReady) return;
  MenuOpenListener = KE::ITM->Events().addListener("OnMenuOpen", Guarded(&IH::OnMenuOpen));
  MenuCloseListener = KE::ITM->Events().addListener("OnMenuClose", Guarded(&IH::OnMenuClose));
  MainIntCtx->RemoveMessage();
  // With the seasons editor present, a user not marked IsDev gets EditorText and never reaches the
  // login menu; a missing IsDev counts as false.
  if (HasSeasonsEditor() && !KE::DAT.get("IsDev").boolOr(false)) {
    MainIntCtx->DisplayMessage(EditorText);
    return;
  }
  OnInterfaceReady();
}

void IH::OnInterfaceReady() {
  plat::LogInfo(kFacility, "shell ready: the login menu opens");
  DisplayLogin(true);
  std::shared_ptr<SoundStream> intro = GetSound("Intro");
  // The login menu is already open by now, so a missing intro costs only the music.
  if (!intro) return;
  intro->SetPosition(kIntroStartMs);
  // From silence up, in the stream's fade steps.
  intro->Fade("in", true);
  intro->Play(true);
}
