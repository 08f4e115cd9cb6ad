#pragma once
// A game program on a headless stage with the virtual clock and the real theme (icon library,
// default background, the 55 keys), the top layer's backdrop handed over as the launcher does.
// Widgets under test go into the interface layer; pixels are read back from the stage.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KE.h"
#include "KH.h"
#include "TempFolder.h"
#include "cmp/sub/FrameBackdrop.h"
#include "plat/Pixels.h"
#include "plat/display/Stage.h"
#include "plat/image/ImageDecode.h"
#include "plat/loop/Loop.h"
#include "plat/store/SecretStore.h"
#include "plat/store/Store.h"
#include "sys/IM.h"

namespace kittest {

// Ascent + descent of 1.25 px per font pixel, so the metrics do not depend on the fonts installed.
inline double FakeMeasure(const plat::FontSpec& f) { return f.size * 1.25; }

class Program : public ::testing::Test {
 protected:
  static constexpr int kStageW = 640;
  static constexpr int kStageH = 480;

  void SetUp() override { StartProgram(kStageW, kStageH); }

  void StartProgram(int w, int h) {
    plat::StageOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    stage = plat::Stage::Create(o);
    stage->attach(loop);
    KE::CreateGameProgram(loop);
    im().SetFontMeasure(FakeMeasure);
    im().SetLocalStore(std::make_unique<plat::Store>(folder.file("store.sqlite")), nullptr);
    im().SetTopCntSup(std::make_shared<FrameBackdrop>());
    KE::Settings s;
    s.server = "http://127.0.0.1:1";
    start = std::make_unique<KE>(true, s);
    stage->root()->addChild(start->node());
    for (int i = 0; i < 100 && !im().ThemeReady() && im().StartupFailure().empty(); ++i) {
      im().WaitForIconLibrary();
      KH::WaitForImageDecodes();
      loop.runPending();
    }
    ASSERT_TRUE(im().ThemeReady()) << im().StartupFailure();
    ASSERT_EQ(im().ThemeSize(), 55u);
  }

  void TearDown() override {
    Settle();
    start.reset();
    KE::ReleaseProgram();
    if (stage) stage->detach();
  }

  IM& im() { return *KE::ITM; }
  plat::NodeRef layer() { return im().GetIntCnt(); }

  // The metrics of an interface size, as the start-up computes them.
  static void UseMetrics(int its) {
    KE::DAT.set("ITS", its);
    KE::DAT.set("IOF", its * 0.25);
    KE::DAT.set("SPS", std::ceil(its / 50.0));
  }

  // Runs the loop until every image decode has been delivered.
  void Settle() {
    for (int i = 0; i < 200 && KH::PendingImageDecodes() > 0; ++i) {
      KH::WaitForImageDecodes();
      loop.runPending();
    }
    loop.runPending();
  }

  // The stage as a player sees it now.
  plat::Pixels Shot() {
    std::vector<uint32_t> px = stage->readFrame();
    plat::Pixels p(stage->width(), stage->height());
    p.pixels() = std::move(px);
    return p;
  }
  static uint32_t Rgb(const plat::Pixels& p, int x, int y) { return p.get(x, y) & 0xFFFFFF; }

  static std::string OutputPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(KE_BINARY_DIR) / "test-output" / "cmp";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
  }

  // A gallery's page: everything under `root` must fit the stage, which is saved under `name`.
  void SaveGalleryPage(const plat::Node& root, const std::string& name) {
    ASSERT_LE(root.bounds(nullptr).bottom(), stage->height()) << "the gallery fits its picture";
    ASSERT_LE(root.bounds(nullptr).right(), stage->width());
    const std::string path = OutputPath(name);
    stage->saveScreenshot(path);
    EXPECT_TRUE(std::filesystem::exists(path));
  }

  plat::Loop loop{plat::Loop::Clock::Virtual};
  TempFolder folder;
  std::unique_ptr<plat::Stage> stage;
  std::unique_ptr<KE> start;
};

// Names the cases of a suite run at several interface sizes ("ITS25").
inline std::string ItsName(const ::testing::TestParamInfo<int>& info) {
  return "ITS" + std::to_string(info.param);
}

// A bitmap of one colour, or with a marked top-left quarter to see where a turn put it.
inline std::shared_ptr<plat::Pixels> Solid(int w, int h, uint32_t argb) {
  return std::make_shared<plat::Pixels>(w, h, argb);
}
// A rectangle as text, for comparisons that print what they found. Bounds of turned nodes carry
// floating-point residue (sin 180 degrees is not 0): within 1e-6 a side counts as whole.
inline std::string RectText(const plat::Rect& r) {
  std::string out;
  for (double v : {r.x, r.y, r.w, r.h}) {
    const double whole = std::round(v);
    out += (out.empty() ? "" : " ") +
           (std::fabs(v - whole) < 1e-6 ? std::to_string(int(whole)) : std::to_string(v));
  }
  return out;
}
inline plat::BytesRef Png(const plat::Pixels& p) { return plat::Bytes::Make(plat::EncodePng(p)); }

}  // namespace kittest
