// Every widget of the kit on one page per interface size, over the game's default background, as
// a player would meet them side by side: the primitives, the text zone's kinds, the scroller, the
// framed container, icons, icon bars, buttons and sliders. Saved as test-output/cmp/kit-its<N>.png under the build
// folder for a person to look at; the checks only make sure that each section was laid out and
// that the page holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "KitFixture.h"
#include "cmp/Kit.h"
#include "cmp/cps/Container.h"
#include "cmp/cps/IconBar.h"
#include "cmp/cps/SeparatorScheme.h"
#include "cmp/itf/Button.h"
#include "cmp/itf/Icon.h"
#include "cmp/itf/Scroller.h"
#include "cmp/itf/Slider.h"
#include "cmp/itf/TextZone.h"
#include "cmp/sub/Asset.h"
#include "cmp/sub/Frame.h"
#include "cmp/sub/Separator.h"

using kittest::Program;
using kittest::ItsName;

namespace {

// The page in interface rows.
constexpr int kPageRows = 30;
// The page is 43 interface rows high, so 750 x 1075 pixels at size 25 and 1680 x 2408 at size 56.
// A new section that needs more room trips the height check at the end of the test; raise this
// number then.
constexpr int kPageHeightRows = 43;

// The parameter is the interface size. The stage is measured in multiples of it, so the sections
// wrap in much the same places at both sizes and one set of proportions serves both.
class KitGallery : public Program, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override { StartProgram(GetParam() * kPageRows, GetParam() * kPageHeightRows); }

  // Has to run before the first widget is made or measured: the captions and text zones take their
  // heights from these metrics, and the flow places everything below them by those heights.
  void UseTextMetrics(int its) {
    UseMetrics(its);
    // A quarter of the row is left free above and below the text, which leaves half: 12.5 pixels
    // at size 25 and 28 at size 56.
    KE::DAT.set("TXS", im().PixelToFontSize(its - its * 0.25 * 2));
    // Truncated, this gives 0 at size 25 and 1 at size 56, so the two pages differ in this metric
    // as well.
    KE::DAT.set("LNS", std::trunc(its / 30.0));
  }
};

// Widgets laid out left to right in lines, as wide as the page; sections start on a new line
// under a caption.
class Flow {
 public:
  Flow(plat::NodeRef root, double width) : Root(std::move(root)), Width(width) {}

  // Where the next widget of w x h goes (a new line when it does not fit on this one).
  plat::Point Next(double w, double h) {
    // A widget wider than the whole page still gets a place at the start of a line and runs past
    // the right edge, where the width check of the test finds it. At size 56 the page is 1652
    // wide: a widget of 252 at X = 1330 ends at 1582 and stays, while one more at 1596 would end
    // at 1848 and starts a new line.
    if (X > 0 && X + w > Width) Break();
    const plat::Point at{X, Y};
    X += w + Gap();
    // The tallest widget of the line decides how far down the next line starts.
    LineH = std::max(LineH, h);
    return at;
  }
  // On an empty line this leaves Y alone, so a Break right before a Caption, which breaks too,
  // adds no second gap.
  void Break() {
    if (X > 0) Y += LineH + Gap();
    X = 0;
    LineH = 0;
  }
  // Text and weight are set before the height is asked for, as the caption may wrap at the page
  // width. Y then moves down by that height without a gap, and X stays 0, so the first widget sits
  // directly under the caption.
  void Caption(const std::string& text) {
    Break();
    auto z = TextZone::Create(Root, "Tag", false);
    z->SetBold();
    z->SetText(text);
    const int32_t h = z->GetHeightFor(Width);
    z->Move(0, Y);
    z->Scale(Width, h);
    Y += h;
  }
  // Adds `w` to the page at the next place for its size.
  void Put(const plat::NodeRef& node, double w, double h) {
    // The size given here only reserves room; the caller scales the node itself, before or after.
    // The position is cut for the node alone, while the flow goes on counting with the uncut
    // values, so the cuts do not add up along a line.
    const plat::Point at = Next(w, h);
    Root->addChild(node);
    node->setPosition(kit::Cut(at.x), kit::Cut(at.y));
  }
  const plat::NodeRef& root() const { return Root; }

 private:
  // Read from the kit at every call, so the metrics must be in place before the first widget is
  // put.
  static double Gap() { return kit::ITS() / 4; }
  plat::NodeRef Root;
  double Width;
  double X = 0, Y = 0, LineH = 0;
};

// The top left quarter gets a second colour, so that a turned picture can be told from an upright
// one. For a side of 40 that is pixels 0 to 19 in both directions.
std::shared_ptr<plat::Pixels> Corner(int side) {
  auto p = std::make_shared<plat::Pixels>(side, side, 0xFF2E7D32);
  for (int y = 0; y < side / 2; ++y)
    for (int x = 0; x < side / 2; ++x) p->at(x, y) = 0xFFFFC107;
  return p;
}

// Rows one interface row high with a bar as long as the row's number.
void FillRows(const plat::NodeRef& into, int rows, int width) {
  const int its = kit::ITS();
  for (int i = 0; i < rows; ++i) {
    auto row = std::make_shared<Frame>("DatSup");
    into->addChild(row);
    row->Move(0, i * its);
    row->Scale(width, its);
    auto mark = std::make_shared<Frame>("DatDisMedium");
    row->addChild(mark);
    mark->Move(its / 4.0, its / 4.0);
    // The bar grows by a third of a row with every row and starts over after eight: row 0 has 1/3
    // of a row, row 7 has 8/3 and row 8 has 1/3 again. In a scrolled list this shows which rows
    // are in view.
    mark->Scale(its * (i % 8 + 1) / 3.0, its / 2.0);
    auto line = std::make_shared<Separator>("Dat");
    row->addChild(line);
    // The line lies inside the row, on its last pixels, so that rows stacked at exact multiples of
    // the row height do not cover it.
    line->Move(0, its - kit::SPS());
    line->Draw("H", width);
  }
}

void Primitives(Flow& page, int its) {
  page.Caption("Frames");
  for (const char* key : {"DatSup", "MenSup", "MenSupHig", "MenIntSup", "DatIntSup", "IntSup",
                          "IntSupHig", "InpFra", "TitSup", "TagSup", "ScrSup", "BasSup", "Sup"}) {
    auto f = std::make_shared<Frame>(key);
    page.Put(f, its * 1.5, its);
    f->Scale(its * 1.5, its);
  }
  auto inset = std::make_shared<Frame>("DatDis");
  inset->SetOffset(its / 4.0);
  page.Put(inset, its, its);
  inset->Scale(its, its);

  page.Caption("Separators: normal, semi-weak, weak; a row-wide gap with insets");
  for (const char* prefix : {"Dat", "Men", "DatInt"}) {
    auto band = std::make_shared<Frame>(std::string(prefix) + "Sup");
    page.Put(band, its * 4, its * 1.5);
    band->Scale(its * 4, its * 1.5);
    for (int s = 0; s < 3; ++s) {
      // The look and the third argument change together: normal with 1, semi-weak with 2, weak
      // with 3. A band therefore shows three pairings, not every combination.
      auto sep = std::make_shared<Separator>(prefix, 0, s + 1);
      if (s == 1) sep->SetAsSemiWeak();
      if (s == 2) sep->SetAsWeak();
      band->addChild(sep);
      // The lines start at 1/4, 7/12 and 11/12 of a row, all inside the band's one and a half
      // rows. With a length of 3.5 rows, a quarter row stays free at either end of the band's
      // four.
      sep->Move(its / 4.0, its / 4.0 + s * its / 3.0);
      sep->Draw("H", its * 3.5);
    }
  }
  auto row = std::make_shared<Frame>("DatSup");
  page.Put(row, its * 4, its * 1.5);
  row->Scale(its * 4, its * 1.5);
  // Unlike the separators above, this one gets a gap of a full row and is not moved: it starts at
  // the row's top left corner and is drawn over the full width, so the gap and insets are its own
  // work.
  auto middle = std::make_shared<Separator>("Dat", its, 1, true);
  row->addChild(middle);
  middle->Draw("H", its * 4);

  page.Caption("Pictures: icons tinted in the kit's looks, a missing icon, turns, bitmaps");
  const double iof = its * 0.25;
  auto cell = [&](std::shared_ptr<Asset> a, const char* tint) {
    auto frame = std::make_shared<Frame>("DatSup");
    page.Put(frame, its, its);
    frame->Scale(its, its);
    frame->addChild(a);
    // Without a tint the theme is left unset, which lets the bitmaps below keep their two colours
    // and the marked corner stay visible.
    if (tint) a->SetTheme(tint);
  };
  for (const char* icon : {"Back", "Check", "Play", "Options", "Search", "Volume", "ZoomIn"})
    cell(std::make_shared<Asset>(icon, its, iof), "DatDis");
  for (const char* tint : {"IntDis", "IntDisMedium", "IntDisWeak", "MenDis"})
    cell(std::make_shared<Asset>("Back", its, iof), tint);
  cell(std::make_shared<Asset>("NoSuchIcon", its, iof), "DatDis");
  for (int turn : {0, 90, 180, 270})
    cell(std::make_shared<Asset>("Previous", its, iof, turn), "DatDis");
  for (int turn : {0, 90})
    cell(std::make_shared<Asset>(std::shared_ptr<const plat::Pixels>(Corner(40)), its, iof, turn), nullptr);

  page.Caption("Separator schemes: top, bottom and right, all four, none");
  // The four flags stand for top, bottom, left and right, in the order SetSeperators takes them.
  const bool sides[][4] = {{true, false, false, false}, {false, true, false, true},
                           {true, true, true, true}, {false, false, false, false}};
  for (const auto& s : sides) {
    auto paper = std::make_shared<Frame>("MenSupWeak");
    page.Put(paper, its * 3, its * 1.5);
    paper->Scale(its * 3, its * 1.5);
    auto scheme = std::make_shared<SeparatorScheme>("Men");
    paper->addChild(scheme);
    scheme->SetSeperators(s[0], s[1], s[2], s[3]);
    scheme->Move(its / 4.0, its / 4.0);
    scheme->Scale(its * 2.5, its);
    auto content = std::make_shared<Frame>("MenSupMedium");
    scheme->GetCnt()->addChild(content);
    // The content can only be sized after the scheme has its sides and its own size, because the
    // lines take their room out of it: with left and right on, the content is narrower than the
    // scheme by two separators.
    content->Scale(scheme->GetCntW(), scheme->GetCntH());
  }
}

void TextZones(Flow& page, int its) {
  page.Caption("Text zones: labels, inputs (empty, filled, focused, password, digits, decimal), rich text");
  // Six zones of 4.5 rows with five gaps of a quarter row take 28.25 rows, which fits the 29.5 the
  // page has between its margins, so the first six labels share a line.
  const double w = its * 4.5;
  auto zone = [&](const std::string& theme, const std::function<void(TextZone&)>& setup,
                  bool frame = true, double width = 0) {
    // The setup runs before the zone is measured, since its text and style decide the height; a
    // zone with two lines of text gets its taller box this way. A width of 0 stands for the
    // default.
    auto z = std::make_shared<TextZone>(theme, frame);
    setup(*z);
    const double zw = width > 0 ? width : w;
    const int h = z->GetHeightFor(zw);
    page.Put(z, zw, h);
    z->Scale(zw, h);
    return z;
  };
  zone("Dat", [](TextZone& z) { z.SetText("A data label"); });
  zone("Tit", [](TextZone& z) { z.SetBold(); z.SetAlignment(1); z.SetText("Title"); });
  zone("Tag", [](TextZone& z) { z.SetValign(); z.SetAlignment(1); z.SetText("Tag"); });
  zone("Men", [](TextZone& z) { z.SetBold(); z.SetAlignment(1); z.SetText("Menu title"); });
  zone("Dat", [](TextZone& z) { z.SetText("No frame"); }, false);
  zone("", [](TextZone& z) { z.SetText("No theme"); });
  page.Break();
  zone("Inp", [](TextZone& z) { z.SetInput(); });
  zone("Inp", [](TextZone& z) { z.SetInput(); z.SetText("Player One"); });
  auto focused = zone("Inp", [](TextZone& z) { z.SetInput(); z.SetText("Typing here"); });
  // Done after the zone is on the page and scaled; the setup function would run while the zone
  // still has no parent.
  focused->Focus();
  zone("Inp", [](TextZone& z) { z.SetInput(); z.SetPassword(); z.SetText("secret"); });
  zone("Inp", [](TextZone& z) { z.SetInput(); z.SetIntergerInput(0, 9999); z.SetText("2024"); });
  zone("Inp", [](TextZone& z) { z.SetInput(); z.SetDecimalInput(); z.SetText("-3.5"); });
  page.Break();
  zone("Inp", [](TextZone& z) {
    z.SetInput();
    z.SetMultiline();
    z.SetText("First line\nSecond line");
  });
  zone("Dat", [](TextZone& z) {
    plat::Value runs = plat::Value::NewList();
    // Each run differs from plain text in one respect. The later ones begin with a space of their
    // own to keep the words apart.
    TextZone::AddText(runs, "Bold", 1, true);
    TextZone::AddText(runs, " italic", 1, false, true);
    TextZone::AddText(runs, " under", 1, false, false, 0, true);
    TextZone::AddText(runs, " big", 1.6);
    z.SetTextData(runs);
  }, true, w * 1.4);
  zone("Dat", [](TextZone& z) { z.SetText("Highlighted"); z.SetHighlight(); });
  zone("Dat", [](TextZone& z) { z.SetBold(); z.SetText("Marked day"); z.SetFrame(); });
  zone("Int", [](TextZone& z) { z.SetAlignment(1); z.SetText("Chosen"); z.Unselect(false); });
  page.Break();
  zone("Dat", [](TextZone& z) {
    z.SetText("A longer text wraps onto as many lines as its width needs; the owner measures it.");
  }, true, w * 2);
  // The alignment codes are 0 for left, 1 for centre and 2 for right, as the labels say.
  for (int a = 0; a < 3; ++a) {
    zone("Dat", [a](TextZone& z) {
      z.SetAlignment(a);
      z.SetText(a == 0 ? "Left" : a == 1 ? "Centre" : "Right");
    }, true, w * 0.8);
  }
}

void ScrollersAndContainers(Flow& page, int its) {
  page.Caption("Scroller: content that fits, long content at its start and its middle, both bars");
  const int boxW = its * 4, boxH = its * 4;
  struct View {
    int rows, width;
    // Scroll positions as ratios, from 0 at the start to 1 at the end.
    double v, h;
  } views[] = {{3, boxW, 0, 0}, {20, boxW - its, 0, 0}, {20, boxW - its, 0.5, 0}, {12, boxW * 2, 0.3, 0.6}};
  for (const View& v : views) {
    auto s = std::make_shared<Scroller>();
    page.Put(s, boxW, boxH);
    s->Scale(boxW, boxH);
    FillRows(s->GetCnt(), v.rows, v.width);
    // The box is scaled and the content sizes are given before the positions, since a ratio means
    // something only against a known scroll range. The first view needs 3 of the 4 rows of height;
    // the last one needs 12 rows of height and 8 of width, so it runs over both ways.
    s->SetContentW(v.width);
    s->SetContentH(v.rows * its);
    s->Update();
    s->SetVPosRatio(v.v);
    s->SetHRatio(v.h);
  }

  page.Caption("Framed container: content, no background, a message, a wrapped message");
  // Whole pixels: 6.5 rows make 162 at size 25 and 364 at size 56. Four containers with their gaps
  // take 26.75 rows and share a line.
  const int cw = its * 13 / 2, ch = its * 3;
  auto box = [&](const std::string& theme, const std::string& message) {
    auto c = std::make_shared<Container>(theme);
    page.Put(c, cw, ch);
    c->Scale(cw, ch);
    // The rows go in whether or not a message follows, so the picture also shows what a message
    // does to content that is already there.
    FillRows(c->AddCnt("rows"), 3, cw);
    if (!message.empty()) c->DisplayMessage(message);
    return c;
  };
  box("Men", "");
  box("", "");
  box("Dat", "No data");
  box("DatInt", "The season list could not be loaded. Try again in a moment.");
}

void Controls(Flow& page, int its) {
  page.Caption("Icons: plain, disabled, menu selected and not, choice selected and not, small");
  auto icon = [&](const std::string& theme, const std::function<void(Icon&)>& setup, bool small = false) {
    auto i = std::make_shared<Icon>(theme, std::string("Options"), small);
    setup(*i);
    page.Put(i, its, its);
    i->Scale(its, its);
  };
  for (const char* theme : {"Int", "Men"}) {
    icon(theme, [](Icon&) {});
    icon(theme, [](Icon& i) { i.Disable(true); });
    // SetAsmenu is what sets these two apart from the two after them, which make the same Select
    // calls without it.
    icon(theme, [](Icon& i) { i.SetAsmenu(); i.Select(true); });
    icon(theme, [](Icon& i) { i.SetAsmenu(); i.Select(false); });
    icon(theme, [](Icon& i) { i.Select(true); });
    icon(theme, [](Icon& i) { i.Select(false); });
    icon(theme, [](Icon& i) { i.Select(true); }, true);
  }

  page.Caption("Icon bars: a button bar in one line, the same wrapped into three, a column");
  const char* names[] = {"Back", "Play", "Search", "Volume", "Options"};
  auto bar = [&](IconBar::Layout layout, double length, bool button) {
    auto b = std::make_shared<IconBar>("Men", layout, IconBar::SelectPlain(), button);
    for (const char* n : names) b->AddIcon(std::string(n));
    b->GetSepSch()->SetSeperators(true, true, true, true);
    // Scaled before it is put on the page, because the height of a horizontal bar depends on how
    // many lines its icons wrap into.
    const int32_t across = b->Scale(length);
    const bool h = layout == IconBar::Layout::H;
    page.Put(b, h ? length : across, h ? across : length);
  };
  bar(IconBar::Layout::H, its * 6, true);
  // Five icons and the lines between them need a little more than twice 2.5 rows, hence a third
  // line.
  bar(IconBar::Layout::H, its * 2.5, true);
  bar(IconBar::Layout::V, its * 3, false);

  page.Caption("Buttons: 4, 5 and 6 labels packed, one line, a marked label");
  const std::vector<std::string> labels = {"Ok", "Cancel", "Retry", "Help", "Options", "Quit"};
  // Takes the first `count` labels, so count may be at most 6. The height is known only once Scale
  // has arranged the labels, which is why the button is put on the page last.
  auto button = [&](size_t count, double width, bool multiline, int marked) {
    auto b = std::make_shared<Button>([](const std::string&) {},
                                      std::vector<std::string>(labels.begin(), labels.begin() + count));
    b->SetMultiline(multiline);
    // -1 means no marked label, and selecting is then not switched on at all.
    if (marked >= 0) {
      b->EnableSelect();
      b->Select(marked);
    }
    const int32_t h = b->Scale(width);
    page.Put(b, width, h);
  };
  button(4, its * 5, true, -1);
  button(5, its * 5, true, -1);
  button(6, its * 5, true, -1);
  button(3, its * 7, false, 1);

  page.Caption("Sliders: title and value, at the start, the middle and the end; no title; no value; a zero range");
  auto slider = [&](double amount, bool title, bool value, double max) {
    auto s = std::make_shared<Slider>("Int");
    if (title) s->ChangeTitle("Volume"); else s->DisableTitle();
    if (!value) s->DisableValue();
    // The maximum goes first, so that the amount is set against this slider's own range.
    s->SetMax(max);
    s->SetAmount(amount);
    s->Scale(its * 7);
    page.Put(s, its * 7, its);
  };
  slider(0, true, true, 100);
  slider(50, true, true, 100);
  slider(100, true, true, 100);
  slider(30, false, true, 100);
  slider(70, true, false, 100);
  // With a maximum of 0 there is no ratio of amount to maximum to work out (0 / 0), yet the slider
  // still has to lay itself out.
  slider(0, true, true, 0);
}

TEST_P(KitGallery, EveryWidgetOnOnePage) {
  const int its = GetParam();
  UseTextMetrics(its);
  auto background = plat::Node::Create();
  im().GetBckCnt()->addChild(background);
  im().DrawBackground(*background, stage->width(), stage->height());
  auto root = plat::Node::Create();
  layer()->addChild(root);
  const int gap = its / 4;
  root->setPosition(gap, gap);
  // The root is moved in by one gap, so the flow gets the stage width less a gap on both sides:
  // 738 at size 25 and 1652 at size 56.
  Flow page(root, stage->width() - 2 * gap);

  Primitives(page, its);
  TextZones(page, its);
  ScrollersAndContainers(page, its);
  Controls(page, its);
  page.Break();

  // These assertions end the test at once, so a page that runs over is not saved as a picture.
  ASSERT_LE(root->bounds(nullptr).bottom(), stage->height()) << "the page holds every section";
  ASSERT_LE(root->bounds(nullptr).right(), stage->width());
  const std::string path = OutputPath("kit-its" + std::to_string(its) + ".png");
  stage->saveScreenshot(path);
  EXPECT_TRUE(std::filesystem::exists(path));
}

// A quarter of 56 is a whole 14 pixels, while a quarter of 25 is 6.25, so the smaller page also
// exercises places and sizes that fall between pixels.
INSTANTIATE_TEST_SUITE_P(TwoInterfaceSizes, KitGallery, ::testing::Values(25, 56), ItsName);

}  // namespace
