#pragma once
// The interface manager: one per program. This file gathers its sections:
//   - start-up, stage, layers, interface metrics, layout pass, workers (IM.cpp, IMWorkers.cpp)
//   - theme colour table, icon library, background (IMTheme*.cpp)
//   - local store, keyboard, touch, sound volumes, menu events (IMStore*.cpp, IMInput*.cpp)
// Sections that come later join the start-up through the steps in `Startup` (see there).

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plat/display/EventTarget.h"
#include "plat/display/Node.h"
#include "plat/Pixels.h"
#include "plat/text/TextMetrics.h"
#include "plat/Value.h"
#include "plat/loop/Worker.h"
#include "sys/TextFormat.h"

namespace plat {
class Stage;
class TextNode;
class Store;
class SecretStore;
class Symbol;
}  // namespace plat

class TopBackdrop;
class ILoader;

class IM {
 public:
  IM();
  ~IM();
  IM(const IM&) = delete;
  IM& operator=(const IM&) = delete;

  // ---- start-up, stage, layers, metrics, workers ----

  // The start-up calls these in its order; a step left empty is skipped (the section is not in
  // the program). LoadTheme decodes the icon library and the default background and builds the
  // theme table, then calls `ready`, or `failed` with a short reason; IM logs and shows the
  // reason on the stage, so a broken asset never leaves a silent black screen.
  struct StartupSteps {
    std::function<void(const plat::Value& defaultOptions)> KeepInterfaceOptions;
    std::function<void()> SetSpellCheckerLanguage;
    std::function<void(std::function<void()> ready, std::function<void(const std::string&)> failed)>
        LoadTheme;
    std::function<void()> LayoutInputOverlay;  // the layout pass, while the input overlay is open
  };
  StartupSteps Startup;

  // Measures ascent + descent of a font (tests inject a fake; default: Pango).
  using FontMeasure = std::function<double(const plat::FontSpec&)>;
  void SetFontMeasure(FontMeasure m) { Measure = std::move(m); }

  void Init(const plat::Value& url, plat::Stage* stage, const std::string& holdertype,
            std::shared_ptr<void> holdercls);
  std::shared_ptr<plat::Worker> CreateWorker(const std::string& wkrid,
                                             const std::string& classtype);
  void DeleteWorker(const std::string& wkrid);
  plat::Shared CreateSharedByteArray(const std::string& wkrid, const std::string& id,
                                     plat::Shared data = {});
  plat::Shared GetSharedByteArray(const std::string& wkrid, const std::string& id) const;
  plat::NodeRef GetTopCnt() const { return TopCnt; }
  void ActivateTopCnt(std::function<void(double w, double h)> func);
  void FadeInApp();
  plat::NodeRef GetIntCnt() const { return IntCnt; }
  plat::NodeRef GetBckCnt() const { return BckCnt; }
  void HideBckCnt(bool stat);
  void SetFullScreenRect(const plat::Rect& rect) { FullScreenRect = rect; }
  void ToggleFullScreen();
  plat::Stage* GetStage() const { return Stage; }
  const std::string& GetHolderType() const { return HolderType; }
  std::shared_ptr<void> GetHolderCls() const { return HolderCls; }
  int64_t GetTotalMemory() const;
  std::string GetLayout() const;
  int GetStgWid() const;
  int GetStgHei() const;
  void Resize();
  int GetMinRes() const { return MinRes; }
  int GetMinInt() const;
  int GetMaxInt() const;
  plat::Value GetDefaultOptions() const;
  void UpdateProperties();
  TextFormat GetDefaultTextFormat() const;
  int GetTextLeading() const;
  // Hands freed memory back to the system, at most once every kTrimIntervalMs of the loop's
  // clock: a trim walks the whole heap, so one per request would cost more than it gives back.
  // Answers whether it trimmed.
  bool GarbageCollect();
  static constexpr double kTrimIntervalMs = 5000;
  int PixelToFontSize(double pixels) const;

  // State of the start-up, for the launcher and tests.
  bool ThemeReady() const { return IsThemeReady; }
  const std::string& StartupFailure() const { return StartFailure; }
  bool Fading() const { return IntMsk && IntMsk->parent() != nullptr; }
  plat::NodeRef GetTopCntSup() const;
  // The top layer's backdrop; the launcher hands over the kit's Frame before Init (see
  // sys/TopBackdrop.h). A backdrop already in the top layer is replaced in place.
  void SetTopCntSup(std::shared_ptr<TopBackdrop> backdrop);

  // The worker program's object, created by name (worker program only).
  std::shared_ptr<void> GetWorkerObject() const { return WkrClassObj; }

 private:
  struct WorkerEntry {
    std::shared_ptr<plat::Worker> wkr;
    std::map<std::string, plat::Shared> SharedByteArrays;
  };

  void InitGameProgram();
  void InitWorkerProgram();
  void OnThemeReady();
  void OnStartupFailed(const std::string& reason);
  void OnKeyDown(plat::Event& e);
  void FadeStep();
  plat::Value HandOverRecord() const;

  int MinIntPx = 25;
  int MinRes = 14;
  int InterfaceSize = 0;
  plat::Stage* Stage = nullptr;
  std::string HolderType;
  std::shared_ptr<void> HolderCls;
  plat::NodeRef BckCnt, IntCnt, TopCnt;
  std::shared_ptr<TopBackdrop> TopCntSup;
  plat::NodeRef IntMsk;
  double CoverAlpha = 0;
  std::function<void(double, double)> OnTopCntScaleFunc;
  plat::Rect FullScreenRect;
  std::shared_ptr<void> WkrClassObj;
  std::map<std::string, WorkerEntry> Workers;

  FontMeasure Measure;
  double LastTrimMs = -std::numeric_limits<double>::infinity();
  bool IsThemeReady = false;
  std::string StartFailure;
  std::shared_ptr<plat::TextNode> FailureText;
  plat::ListenerId ResizeListener = 0, KeyListener = 0, FadeListener = 0;
  // Start-up callbacks that may arrive after IM is gone check this first.
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);

  // ---- theme colour table, icon library, background ----
 public:
  // A theme colour: the channels as computed, the 24-bit colour of their whole parts, opacity.
  struct ThemeItem {
    plat::Value rgb;
    uint32_t color = 0;
    double alpha = 1;
  };
  // The background: the record {Image, Layout, Overlay} and its decoded bitmap (BMD).
  struct BackgroundData {
    plat::Value Record;
    std::shared_ptr<const plat::Pixels> BMD;
  };
  // The embedded assets the theme section loads (ke_embed names).
  static constexpr const char* IconLibraryAsset = "iconlibrary";
  static constexpr const char* DefaultBackgroundAsset = "defaultbackground";

  // Joins the start-up: sets Startup.LoadTheme to "icon library, then background, then table".
  void UseThemeSection();
  plat::Value GetDefaulTheme() const;
  // Starts loading the icon library; `done` runs on "OnComplete", `failed` with a reason.
  void InitTheme(std::function<void()> done, std::function<void(const std::string&)> failed);
  const plat::Value& GetThemeData() const { return ThemeData; }
  void SetTheme(const plat::Value& themedata = {});
  plat::Value GetBaseRgb(double R, double G, double B) const;
  plat::Value GetRgbRange(const plat::Value& base, double sta, double sto) const;
  plat::Value GetModRgb(const plat::Value& base, double s, double amp = 1) const;
  plat::Value GetSafeRgb(double R, double G, double B) const;
  plat::Value RangeRGB(const plat::Value& rgbdata, double start, double end) const;
  void AddThemeItem(const std::string& name, const plat::Value& rgbdata, double alpha = 100);
  // Null for a key outside the table.
  const ThemeItem* GetTheme(const std::string& name) const;
  size_t ThemeSize() const { return ColorData.size(); }
  std::shared_ptr<plat::Pixels> GetBmpIcon(const std::string& id, double size = 100) const;
  void DrawThemeData(plat::Node& target, double W, double H, double O, const std::string& theme);
  void DrawCustomThemeData(plat::Node& target, const plat::Value& path, const std::string& theme);
  void SetThemeDataToAsset(plat::Node& target, const std::string& theme);
  void RemoveAssetTheme(plat::Node& target);
  uint32_t GetCycleColor(double count) const;
  plat::Value GetMedianColor(const plat::Value& rgb) const;
  const BackgroundData& GetBackgroundData() const { return Background; }
  void SetBackgroundData(BackgroundData data) { Background = std::move(data); }
  void StoreBackgroundData(const plat::Value& record);
  plat::Value GetDefaultBackground() const;
  // Decodes the record's Image; `onready` gets the record with its bitmap, `failed` a reason.
  void LoadBackground(const plat::Value& record, std::function<void(BackgroundData)> onready,
                      std::function<void(const std::string&)> failed = nullptr);
  void SetBackgroundHole(const plat::Rect& rect) { BackgroundHole = rect; }
  void DrawBackground(plat::Node& target, double w, double h);
  // Blocks until the icon library's decode thread is done (tests on a virtual clock then run the
  // loop's pending work).
  void WaitForIconLibrary();

 private:
  void LoadThemeStep(std::function<void()> ready, std::function<void(const std::string&)> failed);
  std::map<std::string, ThemeItem> ColorData;
  plat::Value ThemeData;
  std::shared_ptr<ILoader> IconLoader;
  // Drawn icons by symbol and size (the key holds the symbol, so its address is never reused).
  using IconKey = std::pair<std::shared_ptr<const plat::Symbol>, double>;
  static constexpr size_t kMaxIconDrawings = 256;
  mutable std::map<IconKey, std::shared_ptr<const plat::Pixels>> IconDrawings;
  BackgroundData Background;
  plat::Rect BackgroundHole;


  // ---- local store, keyboard, touch, sound volumes, menu events ----
 public:
  void ActivateKeyboard();
  bool GetKeyStat(int key) const;
  void DispatchOnMenuOpen();
  void DispatchOnMenuClose();
  void DispatchSound(plat::Event& type);
  void SetSoundVolume(const std::string& type, double vol);
  // A class never set gives NaN.
  double GetSoundVolume(const std::string& type) const;
  void SetGlobalVolume(double vol);
  double GetGlobalVolume() const { return GlobalVolume; }
  void ActivateTouch();
  void SetTouchButton(const std::string& id, double x, double y, double wid, double hei);
  void RemoveTouchButton(const std::string& id);
  bool GetTouchButtonStat(const std::string& id) const;
  // Absent when nothing (or nothing readable) is stored under the key.
  plat::Value GetLocalData(const std::string& id);
  void SetLocalData(const std::string& id, const plat::Value& data);
  // Removes what is stored under the key; the login record goes from protected storage and from
  // any plain copy an older version left.
  void RemoveLocalData(const std::string& id);
  // The start-up step that keeps the first start's interface options.
  void KeepInterfaceOptions(const plat::Value& defaultOptions);

  // Where values are kept: without a call, the first use opens the user's store and protected
  // storage in the application's data directory.
  void SetLocalStore(std::unique_ptr<plat::Store> store,
                     std::unique_ptr<plat::SecretStore> secret);
  // "OnKeyboardChange", "OnTouchChange", "OnMenuOpen", "OnMenuClose", "OnGlobalVolumeChange".
  plat::EventTarget& Events() { return InputEvents; }
  // Touch point id -> {A, SX, SY, CX, CY, CP, DX, DY} of the fingers that are down.
  const plat::Value& GetTouchPoints() const { return TouchPoints; }
  // Store problems go here (default: standard error).
  void SetLogSink(std::function<void(const std::string&)> sink) { LogSink = std::move(sink); }

  static constexpr const char* LoginDataKey = "logindata";
  static constexpr const char* AppName = "hoverracer";

 private:
  void OpenStores();
  void StoreLog(const std::string& line) const;
  plat::Value DecodeStored(const std::string& id, const plat::Bytes& bytes);
  plat::Value GetLoginRecord();
  void SetLoginRecord(const plat::BytesRef& encoded);
  void OnKeyChange(plat::Event& e, bool down);
  void OnPointer(plat::Event& e, bool down);
  void ReleaseAllInput();
  void EvaluateTouchButtons();
  void StartMenuTimer(plat::Event& type);

  // Shared pointers, so that IM's destructor needs neither type complete.
  std::shared_ptr<plat::Store> LocalStore;
  std::shared_ptr<plat::SecretStore> Secret;
  bool StoresOpened = false;
  std::function<void(const std::string&)> LogSink;
  plat::Value KeyStat = plat::Value::NewRecord();
  plat::Value TouchPoints = plat::Value::NewRecord();
  plat::Value TouchButtons = plat::Value::NewRecord();
  plat::Value SoundVolumes = plat::Value::NewRecord();
  double GlobalVolume = 0.2;
  uint64_t SoundTimer = 0;
  bool KeyboardOn = false, TouchOn = false;
  // Removes the input listeners from the stage when IM goes.
  struct ListenerGuard {
    std::weak_ptr<plat::Node> root;
    std::vector<plat::ListenerId> ids;
    ~ListenerGuard() {
      if (auto r = root.lock())
        for (plat::ListenerId id : ids) r->removeListener(id);
    }
  };
  ListenerGuard InputListeners;
  plat::EventTarget InputEvents;
  plat::Event KeyboardChangeEvent{"OnKeyboardChange"};
  plat::Event TouchChangeEvent{"OnTouchChange"};
  plat::Event MenuOpenEvent{"OnMenuOpen"};
  plat::Event MenuCloseEvent{"OnMenuClose"};
  plat::Event GlobalVolumeChangeEvent{"OnGlobalVolumeChange"};
};
