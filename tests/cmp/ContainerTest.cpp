// The framed container: its background, its named sub-areas, the centred message that takes the
// content's place, sizes at the edges, and the layout protocol at three interface sizes, read
// back from the stage's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KitFixture.h"
#include "cmp/Kit.h"
#include "cmp/cps/Container.h"
#include "cmp/itf/TextZone.h"
#include "cmp/sub/Frame.h"

using kittest::Program;
using kittest::RectText;

namespace {

// Lays out containers on the headless stage and checks them through their getters and, where the
// look matters, through the pixels of a screenshot. Painted finds the box of everything that is
// not black, InkLines finds the dark text lines on a light fill, and Union joins those into one
// block. Text zones read the metrics when they are made, so a test that changes the interface size
// calls UseTextMetrics before it builds the box and shows a message. Loops that build a box per
// case remove it at the end of the pass, so the next case starts on an empty stage.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const char* const kShort = "No data";
// Long enough to need several lines at six rows' width at the interface sizes where it is expected
// to wrap, from 25 to 61.
const char* const kLong =
    "The season list could not be loaded from the game server. Check the connection and try "
    "again in a moment, or ask for help.";

class FramedContainer : public Program {
 protected:
  // Size 40 is the default for tests that choose none; the pixel positions and tolerances written
  // out in those tests count on it.
  void SetUp() override {
    Program::SetUp();
    UseTextMetrics(40);
  }

  // The text metrics of an interface size, as the start-up computes them; text zones read them
  // when they are made.
  void UseTextMetrics(int its) {
    UseMetrics(its);
    // The text gets the row less a quarter above and below: a 40 pixel row leaves 20 pixels, which
    // are then converted to a font size. LNS is cut to a whole number, giving 0 for size 25, 1 for
    // 40 and 2 for 61.
    KE::DAT.set("TXS", im().PixelToFontSize(its - its * 0.25 * 2));
    KE::DAT.set("LNS", std::trunc(its / 30.0));
  }

  // Returns a box that is already on the layer and laid out. Tests about the time before the first
  // layout build theirs by hand.
  std::shared_ptr<Container> Box(const std::string& theme, double x, double y, double w,
                                 double h) {
    auto box = std::make_shared<Container>(theme);
    layer()->addChild(box);
    box->Move(x, y);
    box->Scale(w, h);
    return box;
  }
};

// Where the stage shows something other than its black background, within `area`.
plat::Rect Painted(const plat::Pixels& p, plat::Rect area = {}) {
  // An area without width, such as the default one, stands for the whole picture.
  if (area.w <= 0) area = {0, 0, double(p.width()), double(p.height())};
  // Starts with an inside-out box, so the first painted pixel sets all four edges, and x1 still at
  // -1 afterwards means that nothing was found.
  int x0 = p.width(), y0 = p.height(), x1 = -1, y1 = -1;
  for (int y = int(area.y); y < int(area.bottom()); ++y)
    for (int x = int(area.x); x < int(area.right()); ++x)
      if (p.at(x, y) & 0xFFFFFF) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  // The edges are the outermost painted pixels themselves, hence the + 1: columns 20 to 169 make a
  // width of 150.
  return {double(x0), double(y0), double(x1 - x0 + 1), double(y1 - y0 + 1)};
}

// The message's dark text over the container's light fill: one ink box per text line, found as
// bands of rows that hold a pixel well below the fill's brightness.
std::vector<plat::Rect> InkLines(const plat::Pixels& p, const plat::Rect& area) {
  // Takes the brightness from the lowest colour byte one pixel inside the area's corner, so that
  // spot has to show plain fill. Where the fill is 64 or darker no pixel can count as ink and the
  // result is empty.
  const int fill = int(p.at(int(area.x) + 1, int(area.y) + 1) & 0xFF);
  std::vector<plat::Rect> lines;
  bool inLine = false;
  for (int y = int(area.y); y < int(area.bottom()); ++y) {
    int x0 = -1, x1 = -1;
    for (int x = int(area.x); x < int(area.right()); ++x) {
      // The margin of 64 keeps faint edge pixels of the letters out: on a fill of 240, only values
      // below 176 count.
      if (int(p.at(x, y) & 0xFF) < fill - 64) {
        if (x0 < 0) x0 = x;
        x1 = x;
      }
    }
    // A row without ink closes the current band, so the next inked row starts a new text line. Two
    // lines of text whose letters touched the same rows would be counted as one.
    if (x0 < 0) {
      inLine = false;
      continue;
    }
    if (!inLine) lines.push_back({double(x0), double(y), double(x1 - x0 + 1), 1});
    plat::Rect& r = lines.back();
    const double left = std::min(r.x, double(x0)), right = std::max(r.right(), x1 + 1.0);
    // Widens the band to cover this row and stretches it down to include it: ink in rows 50 to 61
    // ends as y = 50 and a height of 12.
    r = {left, r.y, right - left, y + 1 - r.y};
    inLine = true;
  }
  return lines;
}

plat::Rect Union(const std::vector<plat::Rect>& rs) {
  if (rs.empty()) return {};
  // Starts from the first box, not from zeros, which would pull the result towards the stage's
  // corner.
  double x0 = rs[0].x, y0 = rs[0].y, x1 = rs[0].right(), y1 = rs[0].bottom();
  for (const plat::Rect& r : rs) {
    x0 = std::min(x0, r.x), y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.right()), y1 = std::max(y1, r.bottom());
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// ---- background ----

TEST_F(FramedContainer, TheBackgroundIsThePrefixsFillAndShowsOnlyForAPrefix) {
  struct Row {
    const char* prefix;
    const char* key;
    bool shown;
  } rows[] = {{"Dat", "DatSup", true},
              {"Men", "MenSup", true},
              {"DatInt", "DatIntSup", true},
              {"", "DatSup", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("prefix '") + r.prefix + "'");
    auto box = std::make_shared<Container>(r.prefix);
    layer()->addChild(box);
    EXPECT_EQ(box->GetFrame()->GetTheme(), r.key);
    EXPECT_EQ(box->GetFrame()->visible(), r.shown);
    box->Move(20, 30);
    EXPECT_EQ(RectText(Painted(Shot())), RectText({})) << "nothing drawn before the layout";
    // The fractions are cut, not rounded: 150.8 by 90.3 has to paint 150 by 90.
    box->Scale(150.8, 90.3);
    EXPECT_EQ(RectText(Painted(Shot())), RectText(r.shown ? plat::Rect{20, 30, 150, 90} : plat::Rect{}));
    layer()->removeChild(box);
  }
}

TEST_F(FramedContainer, TheContentAndTheSubAreasLieInsideTheContainerUnderTheMessage) {
  // Needs neither a layer nor a size, since parents and child order are settled without any
  // layout. A later child is drawn over an earlier one, so the indices must rise from background
  // to content to message.
  auto box = std::make_shared<Container>();
  EXPECT_EQ(box->GetCnt()->parent(), box.get());
  const plat::NodeRef a = box->AddCnt("a");
  EXPECT_EQ(a->parent(), box->GetCnt().get());
  box->DisplayMessage(kShort);
  ASSERT_TRUE(box->GetMessage());
  EXPECT_EQ(box->GetMessage()->parent(), box.get()) << "the message is no part of the content";
  EXPECT_GT(box->childIndex(box->GetMessage().get()), box->childIndex(box->GetCnt().get()))
      << "drawn over the content";
  EXPECT_GT(box->childIndex(box->GetCnt().get()), box->childIndex(box->GetFrame().get()))
      << "the content over the background";
}

// ---- sub-areas ----

TEST_F(FramedContainer, SubAreasAreFoundShownAndReplacedById) {
  auto box = std::make_shared<Container>();
  EXPECT_EQ(box->GetCnt("a"), nullptr) << "an id never added names nothing";
  const plat::NodeRef a = box->AddCnt("a"), b = box->AddCnt("b"), c = box->AddCnt("c");
  EXPECT_EQ(box->GetCnt("a"), a);
  EXPECT_EQ(box->GetCnt("c"), c);
  EXPECT_EQ(box->GetCnt()->numChildren(), 3u);

  // Turns visibility into one digit per node in the order given, so a single comparison covers the
  // nodes that must be hidden as well as the one shown.
  auto shown = [&](const std::vector<plat::NodeRef>& nodes) {
    std::string out;
    for (const plat::NodeRef& n : nodes) out += n->visible() ? "1" : "0";
    return out;
  };
  struct Step {
    const char* show;
    // The steps run on the same container, each starting from the state the last one left. An
    // unknown id hides all three areas, and the final "b" shows that the container recovers from
    // that.
    const char* abc;
  } steps[] = {{"b", "010"}, {"c", "001"}, {"a", "100"}, {"nowhere", "000"}, {"", "000"}, {"b", "010"}};
  for (const Step& s : steps) {
    box->ShowCnt(s.show);
    EXPECT_EQ(shown({a, b, c}), s.abc) << "ShowCnt(\"" << s.show << "\")";
  }

  // An id given again names the newer node; the older one stays in the content, unregistered.
  const plat::NodeRef a2 = box->AddCnt("a");
  EXPECT_NE(a2, a);
  EXPECT_EQ(box->GetCnt("a"), a2);
  EXPECT_EQ(a->parent(), box->GetCnt().get());
  box->ShowCnt("a");
  // The first "a" was hidden by the last step above and stays so, since the id now switches the
  // newer node.
  EXPECT_EQ(shown({a, b, c, a2}), "0001");
  box->ShowCnt("b");
  EXPECT_EQ(shown({a, b, c, a2}), "0100") << "the older node is no longer switched";
}

// ---- the message ----

TEST_F(FramedContainer, TheMessageIsCentredAndWrapsWithinSixRows) {
  struct Case {
    int its;
    double w, h;
    const char* text;
    bool wraps;
  } cases[] = {
      {40, 400, 300, kShort, false}, {40, 401, 301, kShort, false}, {40, 600, 400, kLong, true},
      {25, 300, 200, kShort, false}, {25, 333, 277, kLong, true},   {56, 600, 460, kLong, true},
      {56, 500, 250, "Loading\u2026", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ITS " << c.its << ", " << c.w << " x " << c.h << ", "
                                    << (c.wraps ? "long" : "short"));
    // Has to come before Box and DisplayMessage: a message zone made earlier would keep the text
    // metrics of the previous case.
    UseTextMetrics(c.its);
    auto box = Box("Dat", 10, 10, c.w, c.h);
    box->DisplayMessage(c.text);
    const std::shared_ptr<TextZone>& msg = box->GetMessage();
    ASSERT_TRUE(msg);
    const int its = c.its, cw = int(c.w), ch = int(c.h);

    // The zone: as wide as its text needs, never wider than six rows; as high as the text
    // needs at that width; whole pixels, centred within a pixel.
    EXPECT_LE(msg->GetWidth(), 6 * its);
    // Six rows is the limit, reached exactly when the text has to wrap: 150 pixels at size 25, 240
    // at 40 and 336 at 56. A short text keeps its smaller natural width.
    EXPECT_EQ(msg->GetWidth() == 6 * its, c.wraps);
    EXPECT_EQ(msg->GetTextfield()->numLines() > 1, c.wraps);
    EXPECT_GE(msg->GetHeight(), its);
    // The difference of one allows for an odd remainder: a zone of 150 in a box of 333 leaves 183
    // pixels, which whole positions can only split into 91 and 92.
    EXPECT_LE(std::abs(msg->x() - (cw - msg->x() - msg->GetWidth())), 1) << "left and right room";
    EXPECT_LE(std::abs(msg->y() - (ch - msg->y() - msg->GetHeight())), 1) << "top and bottom room";
    EXPECT_EQ(msg->x(), std::trunc(msg->x()));
    EXPECT_EQ(msg->y(), std::trunc(msg->y()));

    // What a player sees: each line of text centred on the box's middle, all of it inside the
    // zone, the block in the box's vertical middle.
    const plat::Pixels shot = Shot();
    const plat::Rect area{10, 10, double(cw), double(ch)};
    const std::vector<plat::Rect> lines = InkLines(shot, area);
    // Stops the case here on a mismatch, because the wrapped branch below reads lines[0].
    ASSERT_EQ(lines.size() > 1, c.wraps) << lines.size() << " lines of ink";
    const double middle = 10 + cw / 2.0;
    for (const plat::Rect& line : lines) {
      // Ink follows the shapes of the letters, not the measured text width, so its middle may be a
      // few pixels off the true centre.
      EXPECT_NEAR(line.x + line.w / 2, middle, 3) << "line at y " << line.y << ": " << RectText(line);
    }
    if (c.wraps) {
      double narrowest = lines[0].w, widest = lines[0].w;
      for (const plat::Rect& l : lines) narrowest = std::min(narrowest, l.w), widest = std::max(widest, l.w);
      // Lines of almost equal width would look centred even if they were aligned left, so the
      // sample text has to give clearly uneven ones.
      EXPECT_GT(widest - narrowest, 12) << "lines of differing widths, so that centring shows";
    }
    const plat::Rect ink = Union(lines);
    // The zone's position is relative to the box, so the box's own offset of 10 is added to
    // compare it with ink in stage pixels.
    const plat::Rect zone{10 + msg->x(), 10 + msg->y(), double(msg->GetWidth()), double(msg->GetHeight())};
    EXPECT_GE(ink.x, zone.x);
    EXPECT_LE(ink.right(), zone.right());
    EXPECT_GE(ink.y, zone.y);
    EXPECT_LE(ink.bottom(), zone.bottom());
    EXPECT_NEAR(ink.y + ink.h / 2, 10 + ch / 2.0, its / 4.0) << RectText(ink);
    layer()->removeChild(box);
  }
}

TEST_F(FramedContainer, TheMessageAndTheContentExcludeEachOther) {
  auto box = Box("Dat", 20, 20, 400, 240);
  auto content = std::make_shared<Frame>("MenSupMedium");
  box->AddCnt("list")->addChild(content);
  content->Move(10, 10);
  content->Scale(380, 40);
  // The content row covers 30 to 410 across and 30 to 70 down on the stage, so (40, 40) lies
  // inside it and tells whether it is drawn.
  const uint32_t contentRgb = Rgb(Shot(), 40, 40);

  box->DisplayMessage(kShort);
  EXPECT_FALSE(box->GetCnt()->visible());
  EXPECT_TRUE(box->GetCnt("list")->visible()) << "the sub-areas keep their own switch";
  EXPECT_NE(Rgb(Shot(), 40, 40), contentRgb) << "the content is gone from the screen";
  EXPECT_EQ(InkLines(Shot(), {20, 20, 400, 240}).size(), 1u);

  // A second message reuses the zone and lays out for the new text.
  const TextZone* first = box->GetMessage().get();
  const int32_t shortWidth = box->GetMessage()->GetWidth();
  box->DisplayMessage(kLong);
  EXPECT_EQ(box->GetMessage().get(), first);
  // Background, content and the one message zone; a second zone for the second message would make
  // it four.
  EXPECT_EQ(box->numChildren(), 3u);
  EXPECT_GT(box->GetMessage()->GetWidth(), shortWidth);
  EXPECT_GT(InkLines(Shot(), {20, 20, 400, 240}).size(), 1u);

  box->RemoveMessage();
  EXPECT_FALSE(box->GetMessage());
  EXPECT_EQ(box->numChildren(), 2u) << "the zone left the container";
  EXPECT_TRUE(box->GetCnt()->visible());
  EXPECT_EQ(Rgb(Shot(), 40, 40), contentRgb) << "the content is back";
  // Begins at y = 80, below the content row that ends at 70, so that only plain fill is searched,
  // down to the box's bottom edge at 260.
  EXPECT_TRUE(InkLines(Shot(), {20, 80, 400, 180}).empty()) << "no text left below the content";

  // Without a message it still shows the content and lays out again.
  box->GetCnt()->setVisible(false);
  // Puts the frame out of step with the container by hand, so that only a fresh layout can bring
  // back 400 by 240.
  box->GetFrame()->Scale(5, 5);
  box->RemoveMessage();
  EXPECT_TRUE(box->GetCnt()->visible());
  EXPECT_EQ(box->GetFrame()->GetWidth(), 400);
  EXPECT_EQ(box->GetFrame()->GetHeight(), 240);
}

TEST_F(FramedContainer, AMessageShownBeforeTheFirstLayoutWaitsForIt) {
  auto paper = std::make_shared<Frame>("MenSupWeak");  // white, so that the dark text shows
  layer()->addChild(paper);
  paper->Scale(kStageW, kStageH);
  // Searches the whole stage, so text drawn at a wrong place would be found too. The fill is then
  // sampled from the white paper near the corner, outside the box.
  const plat::Rect stageArea{0, 0, double(kStageW), double(kStageH)};
  auto box = std::make_shared<Container>("Dat");
  layer()->addChild(box);
  box->Move(100, 100);
  box->DisplayMessage(kShort);
  EXPECT_TRUE(InkLines(Shot(), stageArea).empty()) << "nothing drawn before the owner lays it out";
  box->DisplayMessage(kLong);
  EXPECT_TRUE(InkLines(Shot(), stageArea).empty());

  // The first layout must place the message that is current by now, the long one. The box covers
  // 100 to 400 by 100 to 300, which puts its middle at (250, 200), the point checked below.
  box->Scale(300, 200);
  const TextZone& msg = *box->GetMessage();
  EXPECT_LE(std::abs(msg.x() - (300 - msg.x() - msg.GetWidth())), 1);
  EXPECT_LE(std::abs(msg.y() - (200 - msg.y() - msg.GetHeight())), 1);
  const plat::Rect ink = Union(InkLines(Shot(), stageArea));
  EXPECT_NEAR(ink.x + ink.w / 2, 250, 3) << RectText(ink);
  EXPECT_NEAR(ink.y + ink.h / 2, 200, 10) << RectText(ink);
  box->Update();
  EXPECT_EQ(box->GetWidth(), 300) << "Update keeps the size";
}

// ---- sizes at the edges ----

TEST_F(FramedContainer, EmptyAndOddSizesGiveNoNegativeOrNonFiniteSizesToTheChildren) {
  struct Case {
    int its;  // 0: the metrics were never computed
    double w, h;
    // The size the container reports afterwards. Fractions are cut, values that are not finite
    // become 0, and negative sizes are kept as given.
    int keptW, keptH;
  } cases[] = {
      {40, 0, 0, 0, 0},       {40, 1, 1, 1, 1},         {40, -50, 30, -50, 30},
      {40, 30, -50, 30, -50}, {40, kNaN, kNaN, 0, 0},   {40, kInf, -kInf, 0, 0},
      {40, 0.4, 0.9, 0, 0},   {40, 60, 20, 60, 20},     {0, 200, 100, 200, 100},
      {0, 0, 0, 0, 0},        {25, -1e6, 1e6, -1000000, 1000000},
  };
  for (const Case& c : cases) {
    // Runs the sizes with and without a message, because the message adds a layout of its own that
    // has to cope with them.
    for (bool message : {false, true}) {
      SCOPED_TRACE(testing::Message() << "ITS " << c.its << ", " << c.w << " x " << c.h
                                      << (message ? ", message" : ""));
      UseTextMetrics(c.its);
      auto box = Box("Dat", 50, 50, c.w, c.h);
      if (message) box->DisplayMessage(kLong);
      EXPECT_EQ(box->GetWidth(), c.keptW);
      EXPECT_EQ(box->GetHeight(), c.keptH);
      // The container may report a negative size, but its background must not get one: -50 by 30
      // gives a frame of 0 by 30.
      EXPECT_EQ(box->GetFrame()->GetWidth(), std::max(0, c.keptW));
      EXPECT_EQ(box->GetFrame()->GetHeight(), std::max(0, c.keptH));
      if (message) {
        const TextZone& msg = *box->GetMessage();
        EXPECT_GE(msg.GetWidth(), 0);
        EXPECT_GE(msg.GetHeight(), 0);
        // At size 0 this limit is 0, so together with the check above the zone's width must be
        // exactly 0.
        EXPECT_LE(msg.GetWidth(), 6 * c.its);
        EXPECT_TRUE(std::isfinite(msg.x()) && std::isfinite(msg.y()));
        EXPECT_GE(msg.GetTextfield()->boxWidth(), 0);
        EXPECT_GE(msg.GetTextfield()->boxHeight(), 0);
        // A message wider or taller than the box overhangs it evenly.
        const int cw = std::max(0, c.keptW), ch = std::max(0, c.keptH);
        // A zone of 240 in a box of 60 belongs at x = -90, which leaves -90 on the right as well,
        // so the rule for equal room also holds when both sides are negative.
        EXPECT_LE(std::abs(msg.x() - (cw - msg.x() - msg.GetWidth())), 1);
        EXPECT_LE(std::abs(msg.y() - (ch - msg.y() - msg.GetHeight())), 1);
      } else {
        const plat::Rect painted = Painted(Shot());
        EXPECT_LE(painted.w, std::max(0, c.keptW));
        EXPECT_LE(painted.h, std::max(0, c.keptH));
      }
      Shot();  // draws without trouble
      layer()->removeChild(box);
    }
  }
}

// ---- the layout protocol ----

struct Room {
  // Kept as fractions on purpose, so that the cut to whole pixels is part of what is tested.
  double w, h;
};
// Three interface sizes, each with the room its owner grants (fractions are cut).
const std::pair<int, Room> kSizes[] = {{25, {180.5, 150.9}}, {40, {300, 230}}, {61, {455.7, 350.2}}};

TEST_F(FramedContainer, KeepsTheSizeItsOwnerGivesAtThreeInterfaceSizes) {
  auto parent = plat::Node::Create();
  layer()->addChild(parent);
  // An offset parent makes the stage position differ from the box's own, so the pixel check covers
  // the sum of both.
  parent->setPosition(30, 20);
  for (auto [its, room] : kSizes) {
    SCOPED_TRACE(testing::Message() << "ITS " << its);
    UseTextMetrics(its);
    const int w = int(room.w), h = int(room.h);
    auto box = std::make_shared<Container>("Men");
    parent->addChild(box);
    // Fractional positions are cut like sizes: at size 25 the box moves to 12.5 and 3.7 and has to
    // appear at 30 + 12 = 42 and 20 + 3 = 23.
    box->Move(its / 2.0, 3.7);
    auto row = std::make_shared<Frame>("MenSupMedium");
    box->GetCnt()->addChild(row);
    // Content as wide as the box and starting at its corner: it must not paint outside the box's
    // area.
    row->Scale(w, its);

    box->Scale(room.w, room.h);
    EXPECT_EQ(box->GetWidth(), w);
    EXPECT_EQ(box->GetHeight(), h);
    const plat::Rect where{30.0 + its / 2, 23, double(w), double(h)};
    EXPECT_EQ(RectText(Painted(Shot())), RectText(where));
    box->Update();
    EXPECT_EQ(box->GetWidth(), w) << "Update keeps the size";
    EXPECT_EQ(box->GetHeight(), h);

    box->DisplayMessage(kLong);
    const plat::Pixels shot = Shot();
    EXPECT_EQ(RectText(Painted(shot)), RectText(where)) << "the message stays inside";
    // The message hides the content row, so the corner sampled for the fill shows the container's
    // own background again.
    const plat::Rect ink = Union(InkLines(shot, where));
    ASSERT_GT(ink.w, 0);
    EXPECT_NEAR(ink.x + ink.w / 2, where.x + w / 2.0, 3) << RectText(ink);
    EXPECT_LE(ink.w, 6 * its);
    // The rooms are 180, 300 and 455 wide, more than six rows of 150, 240 and 366, so the row
    // limit and not the box sets the width.
    EXPECT_EQ(box->GetMessage()->GetWidth(), 6 * its);
    parent->removeChild(box);
  }
}

}  // namespace
