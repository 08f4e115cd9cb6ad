// Text data in and out of a text zone: how the formatted text reads back as runs, the round trip,
// the run helpers, and text data from outside that is not what it should be.
#include <gtest/gtest.h>

#include <string>

#include "KH.h"
#include "TextZoneFixture.h"

using kittest::Describe;
using kittest::R;
using kittest::Runs;

namespace {

using TextZoneData = kittest::ZoneProgram;

// One row: a trace label, the runs to load and the expected result in the notation of Describe.
// There each run is its text, a slash, the style letters, A with the alignment and, after an @,
// the link; a bar separates runs.
struct SplitCase {
  const char* what;
  plat::Value runs;
  const char* readBack;
};

TEST_F(TextZoneData, RunsReadBackSplitWhereItalicBoldUnderlineAlignmentOrLinkChange) {
  const SplitCase cases[] = {
      {"empty", Runs({}), ""},
      {"a run of nothing", Runs({R("")}), ""},
      {"second of two bold", Runs({R("a"), R("b", "B")}), "a/A0 | b/BA0"},
      {"bold last character", Runs({R("hell"), R("o", "B")}), "hell/A0 | o/BA0"},
      {"bold first character", Runs({R("h", "B"), R("ello")}), "h/BA0 | ello/A0"},
      {"equal neighbours join", Runs({R("ab", "B"), R("cd", "B")}), "abcd/BA0"},
      {"size is not a run", Runs({R("ab", "S2"), R("cd")}), "abcd/A0"},
      {"three styles", Runs({R("x", "I"), R("y", "U"), R("z", "IBU")}), "x/IA0 | y/UA0 | z/IBUA0"},
      {"alignments", Runs({R("l\n"), R("c\n", "A1"), R("r", "A2")}), "l\\n/A0 | c\\n/A1 | r/A2"},
      {"unknown alignment reads 0", Runs({R("q", "A7")}), "q/A0"},
      {"links", Runs({R("see "), R("this", "@event:abc"), R(" or "), R("that", "@https://x.org/")}),
       "see /A0 | this/A0@event:abc |  or /A0 | that/A0@https://x.org/"},
      {"same link joins", Runs({R("ab", "@event:1"), R("cd", "@event:1")}), "abcd/A0@event:1"},
      {"carriage returns", Runs({R("a\rb\r\nc\n")}), "a\\nb\\nc\\n/A0"},
      {"break helper", Runs({R("one"), R("\n", "S1"), R("two")}), "one\\ntwo/A0"},
  };
  // One zone serves every row, so each SetTextData must also replace what the row before it left
  // behind.
  auto zone = Zone("Dat");
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    zone->SetTextData(c.runs);
    const plat::Value back = zone->GetTextData();
    EXPECT_EQ(Describe(back), c.readBack);
    for (const plat::Value& run : back.list()->items) {
      EXPECT_TRUE(run.get("S").isAbsent()) << "runs read back never carry S";
      EXPECT_TRUE(run.get("URL").isText()) << "URL is always there, empty without a link";
    }
  }
}

TEST_F(TextZoneData, LoadedRunsShowTheirFormatsFromIMsDefaultInTheZonesColour) {
  auto zone = Zone("Dat");
  // Size and bold are set on the zone so that their absence from the loaded runs can be checked:
  // the run "cd" shows at plain TXS and not bold.
  zone->SetSize(30);  // the zone's own default does not reach loaded text
  zone->SetBold();
  zone->SetTextData(Runs({R("ab", "S2"), R("cd", "I"), R("ef", "@event:x")}));
  const plat::TextField& f = *zone->GetTextfield();
  const double txs = Txs();
  // Positions follow the text "abcdef": the first run starts at 0, the second at 2 and the link at
  // 4.
  EXPECT_EQ(f.formatAt(0).size, 2 * txs) << "S 2 shows at twice TXS";
  EXPECT_EQ(f.formatAt(2).size, txs);
  EXPECT_FALSE(f.formatAt(2).bold);
  EXPECT_TRUE(f.formatAt(3).italic);
  EXPECT_EQ(f.formatAt(4).url, "event:x");
  EXPECT_EQ(f.formatAt(4).target, "_blank");
  EXPECT_EQ(f.formatAt(0).color, im().GetTheme("DatDis")->color);
  EXPECT_EQ(f.formatAt(0).family, KE::DAT.get("FNT").text());
  EXPECT_EQ(f.formatAt(0).leading, int(Iof()));
}

TEST_F(TextZoneData, TextDataRoundTripsThroughAnotherZoneAndTheCallersRunsStayUntouched) {
  auto first = Zone("Dat");
  const plat::Value runs = Runs({R("Terms of use\n", "BA1"), R("Read "), R("this", "U@https://x.org/t"),
                                 R(" carefully.", "I"), R("\n"), R("Ça va? ☃ 😀", "B")});
  // Taken before the load, and as a deep copy, so that any change to the caller's records would
  // show in the comparison.
  const plat::Value before = KH::CopyObject(runs);
  first->SetTextData(runs);
  EXPECT_TRUE(runs.deepEquals(before)) << "SetTextData loads a copy";
  const plat::Value back = first->GetTextData();
  // Only the texts can be compared here, since the runs read back carry no S and have a URL even
  // where the original had none.
  EXPECT_EQ(TextZone::TextDataToText(back), TextZone::TextDataToText(runs));

  auto second = Zone("Inp");
  second->SetTextData(back);
  // What was read back is already in its final form, so a second pass through another kind of zone
  // must give equal runs, not just equal text.
  EXPECT_TRUE(second->GetTextData().deepEquals(back)) << Describe(second->GetTextData());
  EXPECT_EQ(second->GetText(), first->GetText());

  // LoadTextData writes where each run landed, in UTF-16 code units.
  const plat::Value loaded = Runs({R("ab"), R("😀"), R("c")});
  // Unlike SetTextData, this writes SI and EI into the caller's own records. EI is the position
  // after the run: the emoji takes two units, so it spans 2 to 4 and "c" ends at 5.
  second->LoadTextData(loaded);
  EXPECT_EQ(loaded.at(1).get("SI").number(), 2);
  EXPECT_EQ(loaded.at(1).get("EI").number(), 4);
  EXPECT_EQ(loaded.at(2).get("EI").number(), 5);
}

TEST_F(TextZoneData, RunHelpersBuildTheRunsTheirOwnersStore) {
  plat::Value runs = plat::Value::NewList();
  TextZone::AddText(runs, "x");
  // The arguments after the text give size 2, bold and underline on, italic off and alignment 1.
  // The call above leaves them out and gets size 1 and alignment 0.
  TextZone::AddText(runs, "big", 2, true, false, 1, true);
  TextZone::AddBreak(runs);
  EXPECT_EQ(Describe(runs), "x/A0S- | big/BUA1S- | \\n/A0S-");
  EXPECT_EQ(runs.at(0).get("S").number(), 1);
  EXPECT_EQ(runs.at(1).get("S").number(), 2);
  EXPECT_EQ(runs.at(2).get("S").number(), 1);
  plat::Value more = Runs({R("y")});
  TextZone::AddTextData(runs, more);
  // The number of runs to append must be fixed beforehand, or the list would grow under its own
  // loop. The first list still ends in a single "y" afterwards, so it took over the entries and
  // not the list.
  TextZone::AddTextData(more, more);  // onto itself: doubles once
  EXPECT_EQ(TextZone::TextDataToText(runs), "xbig\ny");
  EXPECT_EQ(TextZone::TextDataToText(more), "yy");
}

TEST_F(TextZoneData, TextDataFromOutsideThatIsNotWellFormedLoadsWhatItCan) {
  plat::Value odd = plat::Value::NewRecord();
  odd.set("T", 42);      // not a text
  odd.set("B", "yes");   // not a boolean
  odd.set("A", -1.0 / 0.0);
  odd.set("S", 1e300);
  odd.set("URL", plat::Value::NewList());
  plat::Value nan = R("n");
  nan.set("S", std::nan(""));
  plat::Value negative = R("m");
  negative.set("S", -3);
  const plat::Value runs = Runs({R("ok"), plat::Value("a text"), plat::Value(), odd, nan, negative,
                                 R("\xff\xfe broken")});
  auto zone = Zone("Dat");
  zone->SetTextData(runs);
  // The entries that are no records and the record whose T is a number add no text, while "n" and
  // "m" load despite their sizes. The two invalid bytes become one replacement character each.
  EXPECT_EQ(zone->GetText(), "oknm\xEF\xBF\xBD\xEF\xBF\xBD broken");
  // Position 2 is the "n" behind "ok", the run whose S is not a number.
  EXPECT_EQ(zone->GetTextfield()->formatAt(2).size, Txs()) << "an unusable S is the default";
  zone->SetTextData(plat::Value("not a list"));
  EXPECT_EQ(zone->GetText(), "");
  zone->SetTextData(R("huge", "S9"));
  EXPECT_EQ(zone->GetText(), "") << "a record alone is not text data";
  // With a real text the record now produces a character, so its S of 1e300 takes effect and has
  // to be held to the maximum.
  odd.set("T", "t");
  zone->SetTextData(Runs({odd}));
  EXPECT_LE(zone->GetTextfield()->formatAt(0).size, TextZone::kMaxFontSize);
}

// A long rich text (a season's news) of 20,000 runs loads whole: every run keeps its format.
TEST_F(TextZoneData, TwentyThousandRunsLoadWithEveryFormat) {
  constexpr int kRuns = 20000;
  const char* const styles[] = {"", "B", "I", "U", "IB", "@event:news", "BU", "U S2"};
  plat::Value runs = plat::Value::NewList();
  plat::Value expected = plat::Value::NewList();
  for (int k = 0; k < kRuns; ++k) {
    const std::string text = k % 50 == 49 ? "line\n" : "word" + std::to_string(k) + " ";
    // Neighbours always differ in what reads back (size does not): no two runs join.
    const char* style = styles[k % 7 == 6 && k % 2 == 0 ? 7 : k % 7];
    runs.push(R(text, style));
    // The expected run drops the S and gains an empty URL, which is how a run reads back.
    plat::Value e = R(text, std::string(style) == "U S2" ? "U" : style);
    if (e.get("URL").isAbsent()) e.set("URL", "");
    expected.push(e);
  }
  auto zone = Zone("Dat");
  zone->SetTextData(runs);
  const plat::Value back = zone->GetTextData();
  ASSERT_EQ(back.list()->size(), static_cast<size_t>(kRuns));
  EXPECT_EQ(Describe(back), Describe(expected));
  // Sizes do not read back: the field shows them.
  const plat::TextField& f = *zone->GetTextfield();
  int at = 0;
  for (int k = 0; k < kRuns; ++k) {
    ASSERT_EQ(f.formatAt(at).size, k % 7 == 6 && k % 2 == 0 ? 2 * Txs() : Txs()) << "run " << k;
    // The byte length can serve as the position only because these texts are plain ASCII, one unit
    // per byte.
    at += static_cast<int>(runs.at(k).get("T").text().size());
  }
  EXPECT_EQ(f.length(), at);
}

TEST_F(TextZoneData, ManyRunsKeepTheWholeTextAndABoundedNumberOfFormats) {
  plat::Value runs = plat::Value::NewList();
  std::string text;
  // Bold alternates from letter to letter, so no neighbours join and the number of runs read back
  // shows the limit itself.
  for (int i = 0; i < static_cast<int>(TextZone::kMaxLoadedRuns) + 1000; ++i) {
    const std::string t(1, char('a' + i % 26));
    runs.push(R(t, i % 2 ? "B" : ""));
    text += t;
  }
  auto zone = Zone("Dat");
  zone->SetTextData(runs);
  EXPECT_EQ(zone->GetText(), text);
  const plat::Value back = zone->GetTextData();
  // The 1000 runs beyond the limit get no run of their own. Their letters are still in the text
  // read back, so they are folded into other runs, while run 100 keeps its single letter.
  EXPECT_EQ(back.list()->size(), TextZone::kMaxLoadedRuns);
  EXPECT_EQ(back.at(100).get("T").text(), std::string(1, char('a' + 100 % 26)));
  EXPECT_EQ(TextZone::TextDataToText(back), text);
}

TEST_F(TextZoneData, ClearTextDataEmptiesTheZoneWithoutCallbacks) {
  auto zone = Input();
  int sets = 0, changes = 0;
  zone->SetOnTextSet([&] { ++sets; });
  zone->SetOnChange([&](const std::string&) { ++changes; });
  zone->SetTextData(Runs({R("abc", "B")}));
  // Read after the load, so that the last check measures the clearing alone.
  const uint64_t version = zone->GetTextVersion();
  zone->ClearTextData();
  EXPECT_EQ(zone->GetText(), "");
  EXPECT_EQ(Describe(zone->GetTextData()), "");
  // The one call comes from SetTextData above; clearing adds none. Neither of the two counts as a
  // change, yet the version still rises, so a caller that compares versions notices the clearing.
  EXPECT_EQ(sets, 1);
  EXPECT_EQ(changes, 0);
  EXPECT_GT(zone->GetTextVersion(), version);
}

}  // namespace
