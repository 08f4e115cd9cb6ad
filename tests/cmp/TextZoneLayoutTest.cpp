// Text zones laid out by their owners: the measures on the real font (heights in whole multiples
// of ITS / 6, widths, line metrics, the caret's line), their bounded caches, and what a zone
// draws where, at three interface sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "TextZoneFixture.h"
#include "cmp/sub/Frame.h"
#include "plat/text/TextMetrics.h"

namespace {

using kittest::RectText;

constexpr double kTol = 0.5;  // font metrics against an independent measure
constexpr int kSizes[] = {25, 40, 61};  // 25 and 61 are not divisible by 6

// Works out the expected line metrics and heights apart from the zone's own code, so that a
// mistake there is not repeated in the expectation.
class TextZoneLayout : public kittest::ZoneProgram {
 protected:
  // Font name and size are read on each call, so this has to be called after UseTextMetrics has
  // set the interface size being tested.
  plat::LineMetrics Line() const {
    return plat::TextMetrics::Line({KE::DAT.get("FNT").text(), double(Txs())});
  }
  // The height rule with the font measured elsewhere: whole multiples of ITS / 6, cut, and at
  // least one row.
  static int Stepped(double h, int its) {
    // For a height of 500 at ITS 61, 500 * 6 / 61 is 49.18, so 49 steps, and 49 * 61 / 6 gives
    // 498. Multiplying before dividing matters: 61 / 6 cut first would give 490. The tiny addition
    // keeps an exact multiple from falling one step through rounding.
    const int steps = int(std::floor(h * 6 / its + 1e-9));
    return std::max(its, steps * its / 6);
  }
};

// Where the stage shows something other than black, within a box.
plat::Rect Painted(const plat::Pixels& p, int x0 = 0, int y0 = 0, int x1 = 1 << 30, int y1 = 1 << 30) {
  // The box starts inside out, so the first pixel found sets all four sides, and r still at -1
  // means nothing was found. The sides are the last pixels inside, hence the + 1 in the result: a
  // single pixel has width 1.
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
  for (int y = std::max(0, y0); y < std::min(p.height(), y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width(), x1); ++x)
      if (p.at(x, y) & 0xFFFFFF) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  if (r < 0) return {};
  return {double(l), double(t), double(r - l + 1), double(b - t + 1)};
}

// Where two pictures differ.
plat::Rect Changed(const plat::Pixels& a, const plat::Pixels& b) {
  // Only the first picture's size limits the loops, so the second one must be at least as large.
  // Whole pixel values are compared, without the mask that Painted uses.
  int l = 1 << 30, t = 1 << 30, r = -1, bt = -1;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.at(x, y) != b.at(x, y)) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), bt = std::max(bt, y);
  if (r < 0) return {};
  return {double(l), double(t), double(r - l + 1), double(bt - t + 1)};
}

TEST_F(TextZoneLayout, HeightsAreWholeMultiplesOfASixthRowAndNeverBelowOneRow) {
  for (int its : kSizes) {
    SCOPED_TRACE("ITS " + std::to_string(its));
    UseTextMetrics(its);
    const plat::LineMetrics m = Line();
    const double iof = Iof(), leading = int(iof);
    auto z = Zone("Dat");
    struct Row {
      const char* text;
      int lines;
    } rows[] = {{"", 0}, {"One line", 1}, {"one\ntwo\nthree", 3}, {"1\n2\n3\n4\n5\n6\n7", 7}};
    for (const Row& r : rows) {
      SCOPED_TRACE(r.text);
      z->SetText(r.text);
      // Empty text has no height, one line has no leading, and from two lines on each line carries
      // the leading, the last one too.
      const double text = r.lines == 0   ? 0
                          : r.lines == 1 ? m.ascent + m.descent
                                         : r.lines * (m.ascent + m.descent + leading);
      const int h = z->GetHeightFor(400);
      EXPECT_GE(h, its);
      EXPECT_EQ(h, Stepped(text + 2 * iof + 4, its));
      // Because h was cut, dividing back can land one step short: 498 * 6 / 61 gives 48, although
      // 49 steps made it. Both k and k + 1 are therefore accepted.
      const int k = h * 6 / its;
      EXPECT_TRUE(k * its / 6 == h || (k + 1) * its / 6 == h) << h << ": a whole multiple of ITS / 6, cut";
    }
    z->SetText("short");
    EXPECT_EQ(z->GetHeightFor(400, 500, false), Stepped(500, its));
  }
  UseTextMetrics(61);
  auto z = Zone("Dat");
  EXPECT_EQ(z->GetHeightFor(400, 500), 498) << "49 sixths of 61, cut";
  UseTextMetrics(25);
  // Each of these calls uses a new width, because the minimum is not part of the cache key and a
  // repeated width could return the height kept from an earlier call.
  EXPECT_EQ(z->GetHeightFor(401, 500), 500) << "120 sixths of 25";
  EXPECT_EQ(z->GetHeightFor(402, 40), 37) << "9 sixths of 25 are 37.5";
  EXPECT_EQ(z->GetHeightFor(403, 1e300), 10000000) << "an absurd minimum stays a whole number";
  EXPECT_EQ(z->GetHeightFor(404, -1e300), 25);
  EXPECT_EQ(z->GetHeightFor(std::nan(""), std::nan("")), 25);
}

// An owner that changes only the minimum gets the kept height back. Passing false as the last
// argument measures again and also replaces the kept value, which later calls with the cache then
// see.
TEST_F(TextZoneLayout, MeasuresAreCachedPerSizeAndTextVersionWithinABound) {
  auto z = Zone("Dat");
  z->SetText("A text that wraps onto more lines when the zone is narrow enough for it to do so");
  const int first = z->GetHeightFor(200);
  EXPECT_EQ(z->GetHeightFor(200, 1000), first) << "min is not part of the key";
  const int forced = z->GetHeightFor(200, 1000, false);
  EXPECT_GT(forced, first);
  EXPECT_EQ(z->GetHeightFor(200), forced) << "measured again without the cache, and kept";
  z->SetSize(40);  // a format setter keeps the caches: owners set the format before the text
  EXPECT_EQ(z->GetHeightFor(200), forced);
  const std::string text = z->GetText();
  // Setting the same text again gives it a new version, which is what makes the cache measure
  // afresh. The size is set in between, while the zone is empty, so the returning text takes it
  // on.
  z->SetText("");
  z->SetSize(40);
  z->SetText(text);
  const int bigger = z->GetHeightFor(200);
  EXPECT_GT(bigger, first) << "a new text version measures again";
  EXPECT_LT(bigger, forced);

  // An owner laying out at a thousand widths (a window dragged wider) keeps a bounded cache.
  for (int w = 100; w < 1100; ++w) {
    z->GetHeightFor(w);
    z->GetWidthFor(w);
  }
  EXPECT_LE(z->MeasureCacheSize(), 2 * MeasureCache::kMaxEntries);
  // Heights and widths are kept apart, and each drops its old entries at its own next measure.
  // After the height measure there is one new height beside a full set of old widths; the width
  // measure then leaves one of each.
  z->SetText("new");
  z->GetHeightFor(100);
  EXPECT_EQ(z->MeasureCacheSize(), 1 + MeasureCache::kMaxEntries)
      << "the heights of the old text are gone (its widths wait for the next width measure)";
  z->GetWidthFor(100);
  EXPECT_EQ(z->MeasureCacheSize(), 2u);
}

// Owners mostly measure at the width they lay the zone out at: the field's own layout answers
// there, and only another width is laid out on the side.
TEST_F(TextZoneLayout, MeasuringAtTheLaidOutWidthLaysNothingOutAgain) {
  auto z = Zone("Dat", 200, 100);
  z->SetText("A text that wraps onto more lines when the zone is narrow\nand a second paragraph");
  const plat::TextField& f = *z->GetTextfield();
  // paragraphsMade counts layout work, so an unchanged number proves the height came from the
  // layout the field already had. The later + 2 is one for each of the text's two paragraphs.
  const uint64_t made = f.layout().paragraphsMade();
  const int h = z->GetHeightFor(200);
  EXPECT_EQ(f.layout().paragraphsMade(), made);
  EXPECT_GE(h, f.textHeight());
  EXPECT_GT(f.numLines(), 2);
  z->GetHeightFor(120);
  EXPECT_EQ(f.layout().paragraphsMade(), made + 2) << "another width, on the side";
}

TEST_F(TextZoneLayout, WidthsAndLineMetricsFollowTheRealFont) {
  for (int its : kSizes) {
    SCOPED_TRACE("ITS " + std::to_string(its));
    UseTextMetrics(its);
    auto z = Zone("Dat");
    z->SetText("HHHHHHHH");
    // The width is worked out from the font's units and not asked of the text code. The text size
    // adds 4 for the field's gutters of 2 on each side, and the zone's width adds IOF on both
    // sides and another 4.
    const double width = 8 * Txs() * 1540 / 2048.0;  // DejaVu Sans's advance of H, unhinted
    EXPECT_NEAR(z->GetWidthFor(its), width + 4 + 2 * Iof() + 4, 1.0);
    EXPECT_NEAR(z->GetTextSize().W, width + 4, kTol);
    const plat::LineMetrics m = Line();
    EXPECT_NEAR(z->GetTextSize().H, m.ascent + m.descent, kTol) << "one line: no leading";
    const plat::TextLine line = z->GetLineMetrics();
    EXPECT_NEAR(line.ascent, m.ascent, kTol);
    EXPECT_NEAR(line.descent, m.descent, kTol);
    // The line metrics carry a leading even for a single line, while the text size above leaves it
    // out, so GetLineHeight is not the height of a one-line text.
    EXPECT_EQ(line.leading, int(Iof()));
    EXPECT_EQ(z->GetLineHeight(), int(line.ascent + line.descent + line.leading));

    // The caret's line and the characters of the second line.
    z->SetText("first\nsecond");
    // "first" and its break fill indexes 0 to 5, so 6 is the "s" of the second line and the caret
    // at 8 stands within that line.
    z->SetCaretIndex(8);
    const double second = 2 + m.ascent + m.descent + int(Iof());
    EXPECT_NEAR(z->GetCaretPosition(), second, kTol);
    auto s = z->GetCharBounds(6);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->y, second, kTol);
    EXPECT_NEAR(s->x, 2, kTol) << "the field's gutter";
    EXPECT_NEAR(s->h, m.ascent + m.descent, kTol);
    z->Remove();
  }
}

TEST_F(TextZoneLayout, OwnersPlaceAndScaleAZoneThatDrawsWithinTheSizeItKeeps) {
  struct Room {
    double w, h;
  };
  const std::pair<int, Room> sizes[] = {{25, {101.5, 60.9}}, {40, {160, 90}}, {61, {244.7, 150.2}}};
  auto parent = plat::Node::Create();
  layer()->addChild(parent);
  parent->setPosition(30, 20);
  for (auto [its, room] : sizes) {
    SCOPED_TRACE("ITS " + std::to_string(its));
    UseTextMetrics(its);
    // Sizes are cut to whole pixels, not rounded: a room of 101.5 by 60.9 gives 101 by 60.
    const int w = int(room.w), h = int(room.h), iof = int(its * 0.25);
    auto z = TextZone::Create(parent, "Dat");
    z->Move(its / 2.0, 3.7);
    z->Scale(room.w, room.h);
    EXPECT_EQ(z->GetWidth(), w);
    EXPECT_EQ(z->GetHeight(), h);
    // Positions are cut as well. At ITS 25 the zone moves to 12.5 and 3.7, which become 12 and 3
    // and are added to the parent's 30 and 20.
    const double x0 = 30 + its / 2, y0 = 23;
    const plat::Pixels empty = Shot();
    EXPECT_EQ(RectText(Painted(empty)), RectText({x0, y0, double(w), double(h)})) << "the frame";
    z->SetText("Hg");
    const plat::Pixels text = Shot();
    // Comparing with the picture of the empty zone leaves only the letters, since the frame is the
    // same in both.
    const plat::Rect glyphs = Changed(empty, text);
    EXPECT_GE(glyphs.x, x0 + iof);
    EXPECT_GE(glyphs.y, y0 + iof);
    EXPECT_LE(glyphs.bottom(), y0 + iof + Line().ascent + Line().descent + 1);
    EXPECT_LE(glyphs.right(), x0 + w - iof);
    // At ITS 25 this is 101 - 12.5, cut to 88, plus 4 for the gutters, so 92.
    EXPECT_EQ(z->GetTextfield()->boxWidth(), int(w - 2 * its * 0.25) + 4);
    z->Update();
    EXPECT_EQ(z->GetWidth(), w) << "Update keeps the size";
    EXPECT_EQ(RectText(Changed(text, Shot())), RectText({})) << "and draws the same";

    // Vertically centred: the line's middle in the middle of the zone.
    z->SetValign();
    z->Update();
    const plat::TextField& f = *z->GetTextfield();
    const double middle = z->y() + f.y() + 2 + (Line().ascent + Line().descent) / 2;
    EXPECT_NEAR(middle, z->y() + h / 2.0, 1.5);
    z->Remove();
  }
  // The zones of the loop have been removed, so the stage is black and anything painted would
  // belong to this one. The negative size is still reported as it was given.
  auto z = TextZone::Create(parent, "Dat");
  z->SetText("nothing shows");
  z->Scale(-5, -20);
  EXPECT_EQ(z->GetWidth(), -5);
  EXPECT_EQ(RectText(Painted(Shot())), RectText({})) << "a negative size draws as 0";
}

// The layers are reached by their place among the zone's children, so a new layer changes these
// indexes; the name checks catch that.
TEST_F(TextZoneLayout, LooksDrawTheirLayersAndTheFrameKeyFollowsTheSelection) {
  auto z = Zone("Dat", 200, 80);
  z->SetText("look");
  const plat::NodeRef underlay = z->childAt(2);
  ASSERT_EQ(underlay->name, "Underlay");
  EXPECT_TRUE(underlay->pen().empty());
  z->SetHighlight();
  const double iof = Iof();
  EXPECT_EQ(RectText(underlay->pen().bounds()), RectText({iof, iof, 200 - 2 * iof, 80 - 2 * iof}));
  // Highlight and line frame draw on the same layer, so the first is taken off before the second
  // is tried.
  z->SetHighlight(false);
  z->SetFrame();
  EXPECT_FALSE(underlay->pen().empty()) << "the line frame";
  z->SetFrame(false);
  EXPECT_TRUE(underlay->pen().empty());
  EXPECT_EQ(z->GetFrame()->GetTheme(), "DatSup");
  // The argument reads the other way round: false selects the zone and adds "Hig" to the frame's
  // key, true takes it off.
  z->Unselect(false);
  EXPECT_EQ(z->GetFrame()->GetTheme(), "DatSupHig");
  z->Unselect(true);
  EXPECT_EQ(z->GetFrame()->GetTheme(), "DatSup");

  const plat::NodeRef inputFrame = z->childAt(1);
  EXPECT_TRUE(inputFrame->pen().empty());
  z->SetInput();
  z->Update();
  const double o = int(iof / 2);
  EXPECT_EQ(RectText(inputFrame->pen().bounds()), RectText({o, o, 200 - iof, 80 - iof}));

  auto bare = Zone("", 100, 40);
  bare->SetText("x");
  EXPECT_EQ(bare->GetTextfield()->formatAt(0).color, 0u) << "no theme: black text";
  EXPECT_EQ(bare->GetFrame()->GetTheme(), "Sup");
}

TEST_F(TextZoneLayout, LinkMarksLieBehindTheVisibleLinkCharacters) {
  auto z = Zone("Dat", 400, 100);
  z->SetTextData(kittest::Runs({kittest::R("read "), kittest::R("the terms", "@event:terms"),
                                kittest::R(" now")}));
  z->Update();
  const plat::NodeRef links = z->childAt(3);
  ASSERT_EQ(links->name, "Links");
  // "read " fills indexes 0 to 4 and the link has nine characters, so it runs from 5 to 13.
  const auto first = z->GetCharBounds(5), last = z->GetCharBounds(13);
  ASSERT_TRUE(first && last);
  const double fx = z->GetTextfield()->x(), fy = z->GetTextfield()->y();
  EXPECT_EQ(RectText(links->pen().bounds()),
            RectText({fx + first->x, fy + first->y, last->right() - first->x, first->h}));
  // Scaling alone renews the marks, with no Update call in between.
  z->Scale(400, 4);  // no link character fits
  EXPECT_TRUE(links->pen().empty());
}

// The result is the index of the first character below the field, or -1 when all of them fit, so a
// caller cutting the text must leave out the character at that index.
TEST_F(TextZoneLayout, TheLastVisibleCharacterIsTheFirstOneOutsideTheField) {
  auto z = Zone("Dat", 300, 40);
  z->SetText("one\ntwo\nthree\nfour");
  z->Update();
  const int hidden = z->GetLastVisibleChar();
  ASSERT_GT(hidden, 0);
  const auto r = z->GetCharBounds(hidden);
  ASSERT_TRUE(r);
  EXPECT_GT(r->y, z->GetTextfield()->boxHeight());
  // Characters on a line share their top, so the hidden one starts a line. One step back is the
  // line break, two steps back is the last letter of the line before, which must still begin
  // inside the field.
  const auto before = z->GetCharBounds(hidden - 2);
  ASSERT_TRUE(before);
  EXPECT_LE(before->y, z->GetTextfield()->boxHeight());
  z->Scale(300, 400);
  EXPECT_EQ(z->GetLastVisibleChar(), -1);
}

// Nine lines are far more than a height of 40 can show, and the caret ends on the last one. The
// field still must not follow it, so the text simply runs on below the zone's edge.
TEST_F(TextZoneLayout, TheFieldNeverScrollsItsOwnContent) {
  auto z = Input();
  z->SetMultiline();
  z->Scale(200, 40);
  Type(*z, "a");
  for (int i = 0; i < 8; ++i) {
    stage->injectKeyDown(13);
    stage->injectKeyUp(13);
    stage->injectText("line");
  }
  EXPECT_EQ(z->GetTextfield()->numLines(), 9);
  EXPECT_EQ(z->GetTextfield()->scrollLine(), 0) << "the first line stays shown";
}

}  // namespace
