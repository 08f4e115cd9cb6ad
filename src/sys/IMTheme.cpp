// IM: the theme colour table, theme drawing and tinting, the icon library and the background.
#include <cmath>

#include "RecordBuilders.h"
#include "KE.h"
#include "KH.h"
#include "cmp/vrt/ILoader.h"
#include "plat/Ecma.h"
#include "plat/EmbeddedFile.h"
#include "plat/loop/Loop.h"
#include "plat/image/SymbolLibrary.h"
#include "sys/IM.h"

using plat::Value;

namespace {

constexpr double kLevel = 12.75;  // a colour level n stands for n x 12.75

double Ch(const Value& rgb, const char* k) { return rgb.get(k).numberOr(0); }

// ToInt32 cuts towards zero and turns NaN and the infinities into 0, so 216.75 becomes 216 and
// -0.5 becomes 0.
int32_t Whole(double v) { return plat::Ecma::ToInt32(v); }

plat::BytesRef EmbeddedBytes(const char* name) {
  auto span = plat::EmbeddedFile::Find(name);
  return plat::Bytes::Make(std::vector<uint8_t>(span.begin(), span.end()));
}

}  // namespace

// The hook holds a bare pointer to this IM, so the startup must not call it once the IM is gone.
void IM::UseThemeSection() {
  Startup.LoadTheme = [this](std::function<void()> ready,
                             std::function<void(const std::string&)> failed) {
    LoadThemeStep(std::move(ready), std::move(failed));
  };
}

// The steps run strictly one after another: icon library, default background, colour table, then
// ready. A failure in either load calls failed and stops there, so ready implies that icons,
// Background and ColorData can all be used.
void IM::LoadThemeStep(std::function<void()> ready,
                       std::function<void(const std::string&)> failed) {
  // Both loads finish later, perhaps after this IM was destroyed. The weak pointer expires with
  // Alive, and the success callbacks test it before they touch a member; the failure callbacks use
  // only their own copy of failed and need no test.
  std::weak_ptr<bool> alive = Alive;
  InitTheme(
      [this, alive, ready, failed] {
        if (alive.expired()) return;
        LoadBackground(
            GetDefaultBackground(),
            [this, alive, ready](BackgroundData bg) {
              if (alive.expired()) return;
              Background = std::move(bg);
              SetTheme();
              if (ready) ready();
            },
            [failed](const std::string& why) {
              if (failed) failed("the default background could not be decoded: " + why);
            });
      },
      [failed](const std::string& why) {
        if (failed) failed("the icon library could not be loaded: " + why);
      });
}

// Builds a new record on each call, with "A" as a percentage. SetTheme keeps it in ThemeData, but
// computes the ColorData entries from its own constants, so a change here does not recolour them.
Value IM::GetDefaulTheme() const {
  auto colour = [](double r, double g, double b) {
    Value v = records::Rgb(r, g, b);
    v.set("A", 100);
    return v;
  };
  Value t = Value::NewRecord();
  t.set("NodeMenu", colour(140, 140, 160));
  t.set("Interface", colour(132, 188, 5));
  t.set("Highlight", colour(3, 94, 60));
  return t;
}

void IM::InitTheme(std::function<void()> done, std::function<void(const std::string&)> failed) {
  IconLoader = std::make_shared<ILoader>(true);
  IconLoader->name = "IconLibrary";
  IconLoader->DisableFlushing();
  // The listeners capture the bare pointer because the loader holds them: a shared pointer in
  // there would keep the loader alive through itself.
  ILoader* loader = IconLoader.get();
  loader->addListener("OnComplete", [loader, done, failed](plat::Event&) {
    auto content = loader->GetContent();
    // A load can complete with content that has no symbol library; that counts as a failure too,
    // so done means that icons can be looked up.
    if (!content || !content->library) {
      if (failed) failed("it is not a symbol library");
      return;
    }
    if (done) done();
  });
  loader->addListener("OnFailed", [loader, failed](plat::Event&) {
    if (failed) failed(loader->GetFailure());
  });
  // Loading starts only after both listeners are in place, so neither outcome can be missed.
  loader->LoadBytes(EmbeddedBytes(IconLibraryAsset));
}

// The argument is ignored: each call rebuilds the same default table. Clearing ColorData
// invalidates the pointers GetTheme handed out before.
void IM::SetTheme(const Value&) {
  ThemeData = GetDefaulTheme();
  ColorData.clear();
  // These bases are weights, not colours from 0 to 255. With GetModRgb a weight is a number of
  // extra levels, so men (0, 0, 1) raises only blue; with GetRgbRange it is the position between
  // two levels.
  const Value men = GetBaseRgb(0, 0, 1), menInt = GetBaseRgb(1, 1, 1);
  const Value datInt = GetBaseRgb(0.75, 1, 0.75), intBase = GetBaseRgb(2, 2, 0);
  auto safe = [this](double l) { return GetSafeRgb(l, l, l); };
  // The alpha of 50 counts for callers that read the entry themselves or use DrawCustomThemeData;
  // DrawThemeData treats the name "Sup" as fully transparent.
  AddThemeItem("Sup", records::Rgb(255, 255, 255), 50);
  AddThemeItem("BasSup", records::Rgb(255, 255, 255), 25);
  AddThemeItem("BasDis", records::Rgb(0, 0, 0));
  AddThemeItem("MenSupHig", GetModRgb(men, 17), 75);
  AddThemeItem("MenSup", GetModRgb(men, 18), 75);
  AddThemeItem("MenSupMedium", GetModRgb(men, 17));
  AddThemeItem("MenSupWeak", safe(20));
  AddThemeItem("MenDis", GetModRgb(men, 1));
  AddThemeItem("MenDisMedium", GetModRgb(men, 12));
  AddThemeItem("MenDisWeak", GetModRgb(men, 16));
  AddThemeItem("MenSep", safe(14));
  AddThemeItem("MenSepMedium", safe(16));
  AddThemeItem("MenSepWeak", safe(18));
  AddThemeItem("MenIntSupHig", GetRgbRange(menInt, 16, 18), 75);
  AddThemeItem("MenIntSup", GetRgbRange(menInt, 17, 19), 75);
  AddThemeItem("MenIntSupMedium", GetModRgb(menInt, 18));
  AddThemeItem("MenIntSupWeak", GetModRgb(menInt, 19));
  AddThemeItem("MenIntDis", safe(1));
  AddThemeItem("MenIntDisMedium", safe(12));
  AddThemeItem("MenIntDisWeak", safe(16));
  AddThemeItem("MenIntSep", safe(14));
  AddThemeItem("MenIntSepMedium", safe(16));
  AddThemeItem("MenIntSepWeak", safe(18));
  AddThemeItem("DatIntSupHig", GetRgbRange(datInt, 16, 18), 75);
  AddThemeItem("DatIntSup", GetRgbRange(datInt, 17, 19), 75);
  AddThemeItem("DatIntSupMedium", GetRgbRange(datInt, 18, 19));
  AddThemeItem("DatIntSupWeak", GetRgbRange(datInt, 19, 20));
  AddThemeItem("DatIntDis", safe(1));
  AddThemeItem("DatIntDisMedium", safe(12));
  AddThemeItem("DatIntDisWeak", safe(18));
  AddThemeItem("DatIntSep", safe(15));
  AddThemeItem("DatIntSepMedium", safe(17));
  AddThemeItem("DatIntSepWeak", safe(19));
  AddThemeItem("DatSup", safe(20), 75);
  AddThemeItem("DatDis", safe(0));
  AddThemeItem("DatDisMedium", safe(13));
  AddThemeItem("DatDisWeak", safe(19));
  AddThemeItem("DatSep", safe(15));
  AddThemeItem("DatSepMedium", safe(17));
  AddThemeItem("DatSepWeak", safe(19));
  // With an amp of 1 this is the brightest level intBase allows: 18 plus its weight of 2 is level
  // 20, exactly 255 in red and green, while blue stays at 229.5.
  AddThemeItem("IntSupHig", GetModRgb(intBase, 18), 75);
  AddThemeItem("IntSup", GetModRgb(intBase, 17), 75);
  AddThemeItem("IntDis", GetModRgb(intBase, 2));
  AddThemeItem("IntDisMedium", GetModRgb(intBase, 13));
  AddThemeItem("IntDisWeak", GetModRgb(intBase, 18));
  AddThemeItem("IntSep", GetModRgb(intBase, 13));
  AddThemeItem("InpSup", safe(20), 75);
  AddThemeItem("InpFra", safe(19), 75);
  AddThemeItem("InpDis", safe(1));
  AddThemeItem("TitSup", GetSafeRgb(17, 17, 20), 75);
  AddThemeItem("TitDis", GetSafeRgb(1, 1, 2));
  AddThemeItem("TagSup", GetSafeRgb(19, 19, 20), 75);
  AddThemeItem("TagDis", GetSafeRgb(1, 1, 2));
  AddThemeItem("ScrSup", safe(19), 75);
  AddThemeItem("ScrBar", safe(17));
}

Value IM::GetBaseRgb(double R, double G, double B) const { return records::Rgb(R, G, B); }

// Each weight picks a point between level sta (0) and level sto (1). For the base (0.75, 1, 0.75)
// and levels 16 to 18 the start is 204 and the span 25.5, cut to 25, which gives (222.75, 229,
// 222.75).
Value IM::GetRgbRange(const Value& base, double sta, double sto) const {
  double d = std::trunc(sto * kLevel - sta * kLevel);
  return records::Rgb(sta * kLevel + Ch(base, "R") * d, sta * kLevel + Ch(base, "G") * d,
             sta * kLevel + Ch(base, "B") * d);
}

// Adds weight x amp levels to level s in each channel. Base (0, 0, 1) with s 17 and amp 1 gives
// (216.75, 216.75, 229.5). Nothing is clamped, so s + weight x amp has to stay within 0 to 20.
Value IM::GetModRgb(const Value& base, double s, double amp) const {
  return records::Rgb(s * kLevel + Ch(base, "R") * kLevel * amp, s * kLevel + Ch(base, "G") * kLevel * amp,
             s * kLevel + Ch(base, "B") * kLevel * amp);
}

// Levels are cut to whole numbers before scaling: 2.9 counts as level 2 and gives 25.5. Levels
// above 20 are not limited here.
Value IM::GetSafeRgb(double R, double G, double B) const {
  return records::Rgb(Whole(R) * kLevel, Whole(G) * kLevel, Whole(B) * kLevel);
}

// Maps each channel from 0..255 onto start..end, both cut to whole numbers first. With 100 and 200
// a channel of 51 becomes 100 + 0.2 x 100 = 120; an end below start reverses the scale.
Value IM::RangeRGB(const Value& rgbdata, double start, double end) const {
  double s = Whole(start), e = Whole(end);
  return records::Rgb(s + Ch(rgbdata, "R") / 255 * (e - s), s + Ch(rgbdata, "G") / 255 * (e - s),
             s + Ch(rgbdata, "B") / 255 * (e - s));
}

// Keeps the unrounded record and packs a whole-number copy as 0xRRGGBB: (216.75, 216.75, 255)
// becomes 0xD8D8FF. Channels must lie in 0 to 255, because they are not masked and a larger one
// would run into its neighbour. Alpha comes as a percentage and is kept as a fraction; a repeated
// name replaces the earlier entry.
void IM::AddThemeItem(const std::string& name, const Value& rgbdata, double alpha) {
  ThemeItem item;
  item.rgb = rgbdata;
  item.color = (static_cast<uint32_t>(Whole(Ch(rgbdata, "R"))) << 16) |
               (static_cast<uint32_t>(Whole(Ch(rgbdata, "G"))) << 8) |
               static_cast<uint32_t>(Whole(Ch(rgbdata, "B")));
  item.alpha = Whole(alpha) / 100.0;
  ColorData[name] = item;
}

// Returns null for an unknown name. The pointer leads into ColorData and holds only until SetTheme
// clears the table, so use it at once and don't store it.
const IM::ThemeItem* IM::GetTheme(const std::string& name) const {
  auto it = ColorData.find(name);
  return it == ColorData.end() ? nullptr : &it->second;
}

// Every checker, back icon and button of a menu asks for its icon again; drawing a symbol costs
// far more than copying the pixels of the last drawing, so drawings are kept by id and size (a
// bounded number: an icon is drawn again once the cache was full and emptied). Callers get their
// own copy to change as they like.
std::shared_ptr<plat::Pixels> IM::GetBmpIcon(const std::string& id, double size) const {
  // Cutting to a whole number lets 49.2 and 49.9 share one kept drawing; zero, negative and NaN
  // sizes become 1.
  double s = std::max(1.0, static_cast<double>(Whole(size)));
  plat::SymbolRef symbol;
  if (IconLoader) {
    symbol = IconLoader->GetDefinition(id);
    if (!symbol) symbol = IconLoader->GetDefinition("NoIcon");
  }
  // With no library, or neither the icon nor "NoIcon" in it, the caller still gets a bitmap to
  // work with. It is not kept, so a library that arrives later is used at the next call.
  if (!symbol) return std::make_shared<plat::Pixels>(100, 100);
  // The key holds the symbol that was found, not the requested id, so all ids that fall back to
  // "NoIcon" share one drawing per size.
  const IconKey key{symbol, s};
  auto kept = IconDrawings.find(key);
  if (kept != IconDrawings.end()) return std::make_shared<plat::Pixels>(*kept->second);
  auto node = plat::SymbolNode::Create(symbol);
  std::shared_ptr<plat::Pixels> drawn = KH::SpriteToBitmapData(*node, s / 100, 100, 100);
  // Emptying before the insertion keeps the count within kMaxIconDrawings. Callers are unaffected,
  // since they hold copies of their own.
  if (IconDrawings.size() >= kMaxIconDrawings) IconDrawings.clear();
  IconDrawings.emplace(key, std::make_shared<const plat::Pixels>(*drawn));
  return drawn;
}

// O is a margin on all four sides: 100 x 40 with a margin of 5 paints 90 x 30 at (5, 5). Earlier
// drawing on the node's pen is cleared.
void IM::DrawThemeData(plat::Node& target, double W, double H, double O, const std::string& theme) {
  plat::Pen& pen = target.pen();
  pen.clear();
  double w = Whole(W), h = Whole(H), o = Whole(O);
  if (o > 0) {
    // The outer rectangle has alpha 0, so it shows nothing but makes the drawing span the full
    // size, margin included.
    pen.fill(0, 0);
    pen.rect(0, 0, w, h);
    pen.endFill();
    // A margin wider than half the size would give a negative width or height; it ends at 0
    // instead.
    w = std::max(0.0, w - 2 * o);
    h = std::max(0.0, h - 2 * o);
  }
  const ThemeItem* item = GetTheme(theme);
  if (theme == "Sup" || !item) {
    pen.fill(0, 0);
  } else {
    pen.fill(item->color, item->alpha);
  }
  pen.rect(o, o, w, h);
  pen.endFill();
}

// The fill has to be open before DrawShape adds the path and closed after it. An unknown theme
// still draws the shape, at alpha 0.
void IM::DrawCustomThemeData(plat::Node& target, const Value& path, const std::string& theme) {
  plat::Pen& pen = target.pen();
  pen.clear();
  const ThemeItem* item = GetTheme(theme);
  pen.fill(item ? item->color : 0, item ? item->alpha : 0);
  KH::DrawShape(target, path);
  pen.endFill();
}

// Zero multipliers drop the asset's own colours and the offsets put the theme colour in their
// place: 0xD8D8FF gives offsets 216, 216 and 255. The entry's alpha is not used, and an unknown
// name leaves the present tint as it is.
void IM::SetThemeDataToAsset(plat::Node& target, const std::string& theme) {
  const ThemeItem* item = GetTheme(theme);
  if (!item) return;
  plat::ColorTransform ct;
  ct.redMul = ct.greenMul = ct.blueMul = 0;
  ct.redOff = (item->color >> 16) & 0xFF;
  ct.greenOff = (item->color >> 8) & 0xFF;
  ct.blueOff = item->color & 0xFF;
  target.setColorTransform(ct);
}

void IM::RemoveAssetTheme(plat::Node& target) { target.setColorTransform({}); }

// Six hues make a round, and every second round uses a weaker variant, so colours repeat after 12.
// Count 0 is (255, 0, 0), softened to (205, 55, 55). Count 7 is hue 1 of round 1, where v is 255 -
// 128 = 127, so (0, 127, 0) goes into GetMedianColor.
uint32_t IM::GetCycleColor(double count) const {
  double c = Whole(count);
  // Subtracting the floored multiple keeps m within 0 to 5 for negative counts as well (-1 gives
  // 5), so it is a valid row of the table below.
  double m = c - std::floor(c / 6) * 6;
  double round = std::floor(c / 6);
  double s = round - std::floor(round / 2) * 2;
  double v = 255 - plat::Ecma::RoundHalfUp(127.5 * s);
  const double channels[6][3] = {{v, 0, 0},       {0, v, 0},       {0, 0, v},
                                 {255 - v, 255, 255}, {255, 255 - v, 255}, {255, 255, 255 - v}};
  const double* ch = channels[static_cast<int>(m)];
  Value median = GetMedianColor(records::Rgb(ch[0], ch[1], ch[2]));
  return KH::RGBToHex(median);
}

// Squeezes 0..255 into 55..205, so no channel ends up fully dark or fully bright.
Value IM::GetMedianColor(const Value& rgb) const {
  auto f = [](double c) { return 55 + c / 255 * 150; };
  return records::Rgb(f(Ch(rgb, "R")), f(Ch(rgb, "G")), f(Ch(rgb, "B")));
}

void IM::StoreBackgroundData(const Value& record) {
  Value copy = KH::CopyObject(record);
  // The bitmap is taken out of the copy, so the caller's record keeps its own.
  if (copy.isRecord()) copy.record()->remove("BMD");
  SetLocalData("Background", copy);
}

Value IM::GetDefaultBackground() const {
  Value bg = Value::NewRecord();
  bg.set("Image", EmbeddedBytes(DefaultBackgroundAsset));
  bg.set("Layout", "Tile");
  Value overlay = records::Rgb(15 * kLevel, 15 * kLevel, 17 * kLevel);
  overlay.set("A", 90);
  bg.set("Overlay", overlay);
  return bg;
}

// The callbacks capture nothing of this IM, so a caller whose callback touches a member has to
// check for itself that it still exists, as LoadThemeStep does.
void IM::LoadBackground(const Value& record, std::function<void(BackgroundData)> onready,
                        std::function<void(const std::string&)> failed) {
  Value image = record.get("Image");
  plat::BytesRef bytes = image.isBytes() ? image.bytes() : plat::Bytes::Make();
  KH::LoadImage(
      bytes,
      [record, onready](KH::Bitmap bmp, const Value&) {
        if (onready) onready(BackgroundData{record, std::move(bmp)});
      },
      nullptr,
      [failed](const Value&) {
        if (failed) failed("the image is not a readable PNG, JPEG or GIF");
      });
}

void IM::DrawBackground(plat::Node& target, double w, double h) {
  plat::Pen& pen = target.pen();
  pen.clear();
  const Value& rec = Background.Record;
  double iw = Whole(w), ih = Whole(h);
  if (Background.BMD) {
    // The call has to leave its bitmap fill open: the hole's rectangle belongs to that same fill,
    // where the overlapping outline cuts it out, and endFill below closes it.
    KH::DrawBitmapDataToSprite(target, iw, ih, plat::Pixels(*Background.BMD),
                               rec.get("Layout").textOr("Tile"));
    if (!BackgroundHole.empty()) {
      pen.rect(BackgroundHole.x, BackgroundHole.y, BackgroundHole.w, BackgroundHole.h);
    }
    pen.endFill();
  }
  Value overlay = rec.get("Overlay");
  // The overlay goes on after the image so that it tints it, and needs the same hole. An "A" of 90
  // paints at 0.9; without "A" it is opaque. With no bitmap it is drawn alone.
  if (overlay.isRecord()) {
    pen.fill(KH::RGBToHex(overlay), overlay.get("A").numberOr(100) / 100);
    pen.rect(0, 0, iw, ih);
    if (!BackgroundHole.empty()) {
      pen.rect(BackgroundHole.x, BackgroundHole.y, BackgroundHole.w, BackgroundHole.h);
    }
    pen.endFill();
  }
}

void IM::WaitForIconLibrary() {
  if (IconLoader && IconLoader->CurrentLoader()) IconLoader->CurrentLoader()->waitForDecode();
}
