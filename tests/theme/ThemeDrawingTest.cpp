/*
 * Builds the real theme from its embedded files and checks what it draws, pixel by pixel. The
 * fixture loads the icon library and the background through the loop before each test, so the
 * tests start from a finished theme. They render nodes into transparent pictures, where a pixel's
 * alpha tells whether anything was painted. Some tests also save pictures to look at, and one
 * writes to a store of its own in the output folder.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "KE.h"
#include "KH.h"
#include "plat/display/BitmapNode.h"
#include "plat/image/BitmapOps.h"
#include "plat/EmbeddedFile.h"
#include "plat/image/ImageDecode.h"
#include "plat/loop/Loop.h"
#include "plat/store/SecretStore.h"
#include "plat/store/Store.h"
#include "plat/image/SymbolLibrary.h"
#include "sys/IM.h"
#include "BackgroundPicture.h"

using plat::Pixels;

namespace {

// The order matters to the icon sheet, which takes entries 8 to 15 for its large row.
const char* const kIconIds[] = {"NoIcon", "Back", "Check", "Copy", "Expand", "Filter", "Mute",
                                "Options", "Paste", "PasteLink", "Pause", "Play", "Plus",
                                "Previous", "RGB", "RadioButton", "Search", "Theme", "Unexpand",
                                "UseAllSpace", "Volume", "WebLink", "ZoomIn", "ZoomOut"};

// Makes the output folder first, since fopen does not create one. The pictures are for looking at
// and no test reads them back, so a file that cannot be opened is skipped.
void SavePng(const Pixels& p, const std::string& name) {
  std::filesystem::create_directories(KE_OUTPUT_DIR);
  std::vector<uint8_t> png = plat::EncodePng(p);
  std::string path = std::string(KE_OUTPUT_DIR) + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
}

// With the default start value the picture begins fully transparent, so alpha 0 in the result
// means that nothing was painted there.
Pixels Render(const plat::Node& n, int w, int h, uint32_t start = 0) {
  Pixels p(w, h, start);
  n.drawInto(p, {}, true);
  return p;
}

// The theme as the start-up builds it: icon library, then background, then table.
class Theme : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loop has to be in place before loading starts, because the results are delivered through
    // it.
    KE::LOOP = &loop;
    im.UseThemeSection();
    im.Startup.LoadTheme([this] { ready = true; },
                         [this](const std::string& why) { failure = why; });
    // Each round waits for the background work and then runs the loop, which delivers the results
    // and may start the next stage. Twenty rounds are the limit, so a load that never answers
    // fails the test instead of hanging it.
    for (int i = 0; i < 20 && !ready && failure.empty(); ++i) {
      im.WaitForIconLibrary();
      KH::WaitForImageDecodes();
      loop.runPending();
    }
    ASSERT_TRUE(ready) << failure;
  }
  // The loop dies with the fixture, so the global pointer must not keep pointing to it.
  void TearDown() override { KE::LOOP = nullptr; }
  // Declared before the interface manager and therefore destroyed after it.
  plat::Loop loop{plat::Loop::Clock::Virtual};
  IM im;
  bool ready = false;
  std::string failure;
};

}  // namespace

TEST_F(Theme, StartUpBuildsTheTableAfterTheBackground) {
  EXPECT_EQ(im.ThemeSize(), 55u);
  const IM::BackgroundData& bg = im.GetBackgroundData();
  ASSERT_TRUE(bg.BMD);
  EXPECT_EQ(*bg.BMD, MakeDefaultBackground()) << "the embedded picture is the generator's";
  EXPECT_EQ(bg.Record.get("Layout").text(), "Tile");
  // 216.75 is 0.85 of 255: the record keeps the fraction instead of rounding to a byte.
  EXPECT_DOUBLE_EQ(bg.Record.get("Overlay").get("B").number(), 216.75);
  EXPECT_EQ(bg.Record.get("Overlay").get("A").number(), 90);
}

// With a margin of 2 in a height of 3, the inner height would be 3 - 4 = -1 and is held at 0. The
// node must still measure 10 by 3 and catch pointers over its whole area.
TEST_F(Theme, FillsSpanTheirRectangleEvenWhenNothingShows) {
  auto node = plat::Node::Create();
  im.DrawThemeData(*node, 10, 3, 2, "MenSup");  // the inner rectangle (2, 2, 6, 0) is empty
  EXPECT_DOUBLE_EQ(node->width(), 10);
  EXPECT_DOUBLE_EQ(node->height(), 3);
  EXPECT_TRUE(node->hitTestPoint(0.5, 0.5)) << "the invisible rectangle catches pointers";
  Pixels shot = Render(*node, 10, 3);
  for (uint32_t p : shot.pixels()) EXPECT_EQ(p >> 24, 0u);

  auto sup = plat::Node::Create();
  // The table gives "Sup" an opacity of 0.5, yet drawing it paints nothing; it only makes the area
  // catch pointers.
  im.DrawThemeData(*sup, 20, 20, 0, "Sup");
  EXPECT_TRUE(sup->hitTestPoint(10, 10));
  Pixels supShot = Render(*sup, 20, 20);
  for (uint32_t p : supShot.pixels()) EXPECT_EQ(p >> 24, 0u);

  auto solid = plat::Node::Create();
  im.DrawThemeData(*solid, 20, 20, 4, "DatDis");
  Pixels s = Render(*solid, 20, 20);
  EXPECT_EQ(s.at(10, 10), 0xFF000000u);
  EXPECT_EQ(s.at(2, 2) >> 24, 0u) << "the margin stays clear";
  EXPECT_TRUE(solid->hitTestPoint(1, 1));
}

TEST_F(Theme, TintThenResetShowsTheNodeAsDrawn) {
  Pixels pic(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pic.at(x, y) = (uint32_t(x * 32) << 24) | (uint32_t(y * 30) << 8) | 0x400000;
  auto node = plat::BitmapNode::Create(std::make_shared<Pixels>(pic));
  Pixels before = Render(*node, 8, 8);
  im.SetThemeDataToAsset(*node, "IntDis");
  Pixels tinted = Render(*node, 8, 8);
  // Column 0 is fully transparent: it has no colour to compare, and its alpha would be the divisor
  // below.
  for (int x = 1; x < 8; ++x) {
    uint32_t p = tinted.at(x, 3);
    EXPECT_EQ(p >> 24, before.at(x, 3) >> 24) << "opacity is kept";
    // Translucent pixels pass through premultiplied form: allow its rounding.
    int slack = 1 + 255 / int(p >> 24);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x33, slack);
    EXPECT_NEAR(int(p & 0xFF), 0x19, slack);
  }
  im.RemoveAssetTheme(*node);
  EXPECT_EQ(Render(*node, 8, 8), before);
}

TEST_F(Theme, EveryIconIsInTheLibraryCentredAndDistinct) {
  Pixels noIcon = *im.GetBmpIcon("NoIcon");
  EXPECT_EQ(*im.GetBmpIcon("NotAnIcon"), noIcon) << "unknown ids draw NoIcon";
  for (const char* id : kIconIds) {
    Pixels icon = *im.GetBmpIcon(id);
    ASSERT_EQ(icon.width(), 100);
    if (std::string(id) != "NoIcon") {
      EXPECT_NE(icon, noIcon) << id << " is missing";
    }
    // The box starts inside out, so the first pixel that counts sets all four edges. Only alpha
    // above 64 counts, which leaves faint smoothed edges out of the measurement.
    int x0 = 100, y0 = 100, x1 = -1, y1 = -1;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        if ((icon.at(x, y) >> 24) > 64) {
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
      }
    }
    // The limits leave 8 clear pixels on each side of the 100. The middle of the box may be up to
    // 7 off 50: a box from 10 to 80 has its middle at 45 and passes.
    EXPECT_GE(x0, 8) << id;
    EXPECT_GE(y0, 8) << id;
    EXPECT_LE(x1, 91) << id;
    EXPECT_LE(y1, 91) << id;
    EXPECT_NEAR((x0 + x1) / 2.0, 50, 7) << id << " is off centre";
    EXPECT_NEAR((y0 + y1) / 2.0, 50, 7) << id << " is off centre";
  }
  Pixels tiny = *im.GetBmpIcon("Plus", 0);  // size 1 of 100
  EXPECT_EQ(tiny.width(), 100);
  EXPECT_EQ(tiny.at(50, 50) >> 24, 0u) << "drawn at 1 %, in the corner";
}

// Drawings are kept by id and size: asked again, an icon comes back the same, at each size, and
// as a copy of its own that its caller may change.
TEST_F(Theme, AnIconAskedAgainIsTheSameDrawingInACopyOfItsOwn) {
  std::shared_ptr<plat::Pixels> first = im.GetBmpIcon("Check", 40);
  // Copied by value before the fill below, so it still holds the icon as first drawn.
  const Pixels drawn = *first;
  first->fill(0xFF00FF00);
  EXPECT_EQ(*im.GetBmpIcon("Check", 40), drawn) << "the caller's change reached the kept drawing";
  EXPECT_NE(*im.GetBmpIcon("Check", 80), drawn) << "another size is another drawing";
  EXPECT_NE(*im.GetBmpIcon("Back", 40), drawn);
  EXPECT_EQ(*im.GetBmpIcon("Check", 40), drawn);
}

TEST_F(Theme, IconSheetAndBackgroundPictures) {
  // Rows: three theme tints at 1x, then the first tint at 3x.
  const char* tints[] = {"MenDis", "IntDis", "TitSup"};
  const int n = static_cast<int>(std::size(kIconIds));
  // With 24 icons the sheet is 2400 by 600: three rows of 100 pixels, then one row of 300 in which
  // eight large icons fill the same width.
  Pixels sheet(n * 100, 3 * 100 + 300, 0xFFFFFFFF);
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < n; ++i) {
      auto node = plat::BitmapNode::Create(im.GetBmpIcon(kIconIds[i]));
      im.SetThemeDataToAsset(*node, tints[row]);
      if (row == 2) {
        plat::FillRect(sheet, {i * 100, 200, 100, 100}, 0xFF303848);  // light icons on dark
      }
      node->drawInto(sheet, plat::Matrix2D::translation(i * 100, row * 100), true);
    }
  }
  // The library is parsed again from its embedded file because the large row needs the vector
  // symbols themselves, not the bitmaps GetBmpIcon returns.
  auto span = plat::EmbeddedFile::Find(IM::IconLibraryAsset);
  auto lib = plat::SymbolLibrary::Parse(
      std::string_view(reinterpret_cast<const char*>(span.data()), span.size()));
  for (int i = 0; i < 8; ++i) {
    // 3x straight from the vector symbol, as a high-density screen shows it.
    auto node = plat::SymbolNode::Create(lib->find(kIconIds[i + 8]));
    KH::Bitmap big = KH::SpriteToBitmapData(*node, 3, 300, 300);
    plat::DrawPixels(sheet, *big, plat::Matrix2D::translation(i * 300, 300), true);
  }
  SavePng(sheet, "icon-sheet.png");

  auto bg = plat::Node::Create();
  // The hole covers x from 40 to 100 and y from 30 to 70, so (60, 50) lies inside it and (200,
  // 150) well outside.
  im.SetBackgroundHole({40, 30, 60, 40});
  im.DrawBackground(*bg, 320, 200);
  Pixels shot = Render(*bg, 320, 200);
  SavePng(shot, "background.png");
  EXPECT_EQ(shot.at(60, 50) >> 24, 0u) << "the hole stays unpainted";
  uint32_t p = shot.at(200, 150);
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_GT((p & 0xFF), ((p >> 16) & 0xFF)) << "the bluish overlay tints the stripes";
  auto plain = plat::Node::Create();
  // The hole stays set between drawings, so an empty rectangle is needed to get the whole
  // background.
  im.SetBackgroundHole({});
  im.DrawBackground(*plain, 320, 200);
  SavePng(Render(*plain, 320, 200), "background-full.png");
}

TEST_F(Theme, BackgroundIsStoredWithoutItsBitmap) {
  std::string path = std::string(KE_OUTPUT_DIR) + "/theme-store.db";
  std::filesystem::create_directories(KE_OUTPUT_DIR);
  // A store left by an earlier run could already hold a background and hide a failed write.
  std::filesystem::remove(path);
  im.SetLocalStore(std::make_unique<plat::Store>(path), nullptr);
  plat::Value rec = KH::CopyObject(im.GetBackgroundData().Record);
  // Any value will do here: the key only has to be present, so that its absence from the stored
  // record means something.
  rec.set("BMD", "stands for a bitmap");
  im.StoreBackgroundData(rec);
  plat::Value stored = im.GetLocalData("Background");
  ASSERT_TRUE(stored.isRecord());
  EXPECT_TRUE(stored.get("BMD").isAbsent());
  EXPECT_EQ(stored.get("Layout").text(), "Tile");
  EXPECT_FALSE(rec.get("BMD").isAbsent()) << "the caller's record is untouched";
}

// Only the image bytes of the default record are replaced, so decoding is what fails. The answer
// comes through the loop, which is why the decode is awaited and the loop run before either
// callback is checked.
TEST_F(Theme, AnUndecodableBackgroundReportsFailure) {
  plat::Value rec = im.GetDefaultBackground();
  rec.set("Image", plat::Bytes::FromText("not a picture"));
  std::string why;
  bool ok = false;
  im.LoadBackground(rec, [&](IM::BackgroundData) { ok = true; }, [&](const std::string& w) { why = w; });
  KH::WaitForImageDecodes();
  loop.runPending();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(why.empty());
}
