// Text zones as inputs, typed into as a player does: number corrections, restrictions, the undo
// history, callbacks with their meta values, the caret probe, the full-screen editor's hand-over,
// spell marks, and what may call back after a zone is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextZoneFixture.h"
#include "cmp/itf/NumberCorrection.h"
#include "plat/loop/Loop.h"
#include "plat/text/Utf16Map.h"

using kittest::R;
using kittest::Runs;
using kittest::ScriptedHost;

namespace {

using TextZoneInput = kittest::ZoneProgram;

// kLeft and kDown are the ends of the run 37 to 40, which the arrow test walks with a loop, so
// they must stay the first and last of four consecutive codes.
constexpr int kEnter = 13, kLeft = 37, kDown = 40, kY = 89, kZ = 90, kBackspace = 8;

// The corrections take and return UTF-16 text, while the tables and the zones hold UTF-8 strings.
// This pair converts between the two, so a caret in the tables counts UTF-16 code units, not
// bytes.
std::u16string U(const std::string& s) { return plat::Utf16Map::Decode(s); }
std::string S(const std::u16string& s) { return plat::Utf16Map::Encode(s); }

// Every text an owner is shown: the change callback's, and the zone's text when the change event
// arrives.
struct Watch {
  // The two lists are filled by separate routes: one takes the text handed to the callback, the
  // other reads the zone when the event arrives. Comparing them shows that the zone already held
  // the corrected text by then.
  std::vector<std::string> changes, events;
  int sets = 0;
  // The handlers keep a pointer to this Watch and a reference to the zone. A Watch must therefore
  // not be copied or moved after this call, and it has to exist for as long as the zone may still
  // report an edit.
  void on(TextZone& z) {
    z.SetOnChange([this](const std::string& t) { changes.push_back(t); });
    z.SetOnTextSet([this] { ++sets; });
    z.addListener("OnTextChangeEvent", [this, &z](plat::Event&) { events.push_back(z.GetText()); });
  }
};

struct DecimalRow {
  const char* text;
  // Where the caret stands after the edit and before the correction, so {"5.", 2} is a point just
  // typed at the end and {"5.", 1} is the same text with the caret moved back.
  int caret;
  const char* corrected;  // null: stands
  int caretAfter;
};

// The caret tells which point is new. In "1.5." with caret 4 the point just before the caret is
// the second one, so it goes and the caret steps back to 3. In "1.2.5" with caret 5 a digit stands
// before the caret, so the first point stays, the later one goes, and the caret moves from 5 to 4
// with the shorter text.
TEST(NumberCorrection, DecimalInputCompletesThePointAndRefusesASecondOne) {
  const DecimalRow rows[] = {
      {".", 1, "0.0", 2},       // a lone point
      {"5.", 2, "5.0", 2},      // point at the end: a 0 after it, caret before that 0
      {"-12.", 4, "-12.0", 4},
      {".5", 1, "0.5", 2},      // point typed in front of a digit
      {"1.5.", 4, "1.5", 3},    // a second point goes again
      {".1.5", 1, "1.5", 0},
      {"1..5", 2, "1.5", 1},
      {"1.2.5", 5, "1.25", 4},  // pasted: the first point stays
      {"12", 2, nullptr, 0},
      {"1.5", 3, nullptr, 0},
      {"5.", 1, nullptr, 0},    // caret not at the end
      {".5", 0, nullptr, 0},
      {"", 0, nullptr, 0},
  };
  for (const DecimalRow& r : rows) {
    SCOPED_TRACE(std::string(r.text) + " caret " + std::to_string(r.caret));
    auto c = NumberCorrection::Decimal(U(r.text), r.caret);
    // A row that stands expects no result at all, not a result equal to its input, so there is
    // nothing to look into and the loop moves on.
    if (!r.corrected) {
      EXPECT_FALSE(c);
      continue;
    }
    ASSERT_TRUE(c);
    EXPECT_EQ(S(c->text), r.corrected);
    EXPECT_EQ(c->caret, r.caretAfter);
  }
}

// Text that is empty or holds a non-digit reads as 0 and is then brought within the bounds: "12a"
// gives 0, not 12, and "" with a minimum of 7 gives 7. The value 18446744073709551617 is 2^64 + 1,
// which would wrap to 1 in 64 bits; the expected result is 2^60, so reading stops growing there
// even though the maximum is higher.
TEST(NumberCorrection, DigitsReadAsAWholeNumberWithinTheBoundsWhateverTheirLength) {
  struct Row {
    const char* text;
    // 64-bit bounds, since one row goes up to 9223372036854775807, far beyond what an int holds.
    int64_t min, max;
    const char* out;
  } rows[] = {
      {"999", 0, 100, "100"},
      {"", 0, 100, "0"},
      {"0042", 0, 100, "42"},
      {"3", 5, 10, "5"},
      {"", 7, 10, "7"},
      {"2147483647", 0, 2147483647, "2147483647"},
      {"2147483648", 0, 2147483647, "2147483647"},
      {"99999999999999999999999999999999999999999999999999", 0, 2147483647, "2147483647"},
      {"18446744073709551617", -5, 9223372036854775807, "1152921504606846976"},
      {"12a", 0, 100, "0"},
      {"50", 60, 10, "60"},  // crossed bounds: the minimum wins
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(S(NumberCorrection::Digits(U(r.text), r.min, r.max)), r.out);
  }
}

// Typing goes through the field's own editing, so the correction, the history and both
// notifications run in their real order. The point becomes "0.0" with the caret at 2, the 5 lands
// there and gives "0.50", and the second point is taken out again.
TEST_F(TextZoneInput, CorrectionsRunBeforeTheChangeCallbackSoOwnersSeeOnlyCorrectedText) {
  auto decimal = Input();
  decimal->SetDecimalInput();
  Watch w;
  w.on(*decimal);
  Type(*decimal, ".");
  EXPECT_EQ(decimal->GetText(), "0.0");
  EXPECT_EQ(decimal->GetCaretIndex(), 2);
  Type(*decimal, "5");
  Type(*decimal, ".");  // a second point
  EXPECT_EQ(decimal->GetText(), "0.50");
  // The last two entries are equal because a refused point still counts as an edit: the text
  // becomes "0.5.0", is corrected back to "0.50", and is reported once more.
  EXPECT_EQ(w.changes, (std::vector<std::string>{"0.0", "0.50", "0.50"}));
  EXPECT_EQ(w.events, w.changes);
  EXPECT_EQ(w.sets, 0) << "a corrected edit is still one edit";
  EXPECT_EQ(decimal->GetHistory().Size(), 3u) << "one history point per edit";
  // The three points are "0.0", "0.50" and "0.50", so the first undo moves between two equal texts
  // and only the second one shows a difference.
  decimal->Undo();
  EXPECT_EQ(decimal->GetText(), "0.50");
  decimal->Undo();
  EXPECT_EQ(decimal->GetText(), "0.0") << "no uncorrected point in the history";

  auto digits = Input();
  digits->SetIntergerInput(0, 100);
  Watch d;
  d.on(*digits);
  Type(*digits, "9");
  Type(*digits, "9");
  // The third 9 makes 999, which is above the maximum and becomes 100 before the owner hears of
  // it.
  Type(*digits, "9");
  EXPECT_EQ(digits->GetText(), "100");
  EXPECT_EQ(d.changes, (std::vector<std::string>{"9", "99", "100"}));
  // As many presses as 100 has digits. Empty text reads as 0, which lies within the bounds, so the
  // field is never left blank.
  Key(kBackspace);
  Key(kBackspace);
  Key(kBackspace);
  EXPECT_EQ(digits->GetText(), "0") << "emptying the text gives 0";
  EXPECT_EQ(d.changes.back(), "0");
  EXPECT_EQ(d.events, d.changes);
}

// Four hundred digits fit no integer type, so the result can only be right if the reading stops
// growing before it overflows. Without arguments the upper bound turns out to be 2147483647.
TEST_F(TextZoneInput, AnOverLongDigitStringIsClampedAndNeverOverflows) {
  auto digits = Input();
  digits->SetIntergerInput();
  Type(*digits, std::string(400, '9'));
  EXPECT_EQ(digits->GetText(), "2147483647");
  // A maximum beyond 32 bits, followed by 2^64 as the typed text. A 64-bit value that wrapped
  // would come out as 0, which lies within these bounds and would pass for a valid number, so the
  // expected maximum tells the two apart.
  digits->SetIntergerInput(-20, 2000000000000);
  digits->SetText("");
  Type(*digits, "18446744073709551616");
  EXPECT_EQ(digits->GetText(), "2000000000000");
}

// In a pattern the characters up to "^" are allowed and those after it are refused. "a-z A-Z 0-9 ^
// " lists the blank between its ranges and then takes it out again, so "Ab 1-?z" keeps "Ab1z". A
// pattern that starts with "^" allows everything but what follows, and a backslash makes the next
// character an ordinary one.
TEST_F(TextZoneInput, RestrictionsAndTheMaximumLengthRefuseWhatIsTyped) {
  struct Row {
    const char* what;
    const char* restrict;
    // 0 sets no limit. The limit counts UTF-16 code units: the emoji takes two, so "a" and the
    // emoji already fill a limit of 3.
    int max;
    const char* typed;
    const char* kept;
  } rows[] = {
      {"letters and digits, no blank", "a-z A-Z 0-9 ^ ", 0, "Ab 1-?z", "Ab1z"},
      {"digits", "0-9", 0, "12a3 4", "1234"},
      {"decimal set", "\\-0-9.^ ", 0, "-1.5 e2", "-1.52"},
      {"exclusion only", "^aeiou", 0, "hover racer", "hvr rcr"},
      {"escaped caret and backslash", "\\^\\\\a", 0, "a^b\\", "a^\\"},
      {"maximum length", "", 3, "abcdef", "abc"},
      {"maximum length counts code units", "", 3, "a😀bc", "a😀"},
      {"nothing restricted", "", 0, "anything goes", "anything goes"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto z = Input();
    z->Restrict(r.restrict);
    z->SetMaxChar(r.max);
    EXPECT_EQ(z->GetRestrict(), r.restrict);
    Type(*z, r.typed);
    EXPECT_EQ(z->GetText(), r.kept);
    // The same string set by the program stays whole, past the pattern and the length limit alike:
    // "abcdef" stands in a zone limited to 3. Owners that need the limits on their own text must
    // apply them first.
    z->SetText(r.typed);
    EXPECT_EQ(z->GetText(), r.typed) << "the program's text is not restricted";
    z->Remove();
  }
  auto decimal = Input();
  decimal->SetDecimalInput();
  EXPECT_TRUE(decimal->HasDecimalInput());
  // The letters and the blank are refused by the pattern that decimal input brings with it. What
  // is left, "-3.7", has one point between digits, so no correction changes it.
  Type(*decimal, "a-3 .7x");
  EXPECT_EQ(decimal->GetText(), "-3.7");
}

// Text set by the program is the first history point, here "a", and each typed letter adds one.
// Undo therefore stops at "a" and not at an empty field.
TEST_F(TextZoneInput, UndoAndRedoWalkTheHistoryAndRunTheChangeHandling) {
  auto z = Input();
  Watch w;
  w.on(*z);
  z->SetText("a");
  Type(*z, "b");
  Type(*z, "c");
  ASSERT_EQ(z->GetText(), "abc");
  // The lists are emptied after the typing, so that what they hold later comes from the undo and
  // redo steps alone.
  w.changes.clear();
  w.events.clear();
  struct Step {
    int key;
    const char* text;
  } steps[] = {{kZ, "ab"}, {kZ, "a"}, {kZ, "a"}, {kY, "ab"}, {kY, "abc"}, {kY, "abc"}, {kZ, "ab"}};
  for (const Step& s : steps) {
    Key(s.key, true);
    EXPECT_EQ(z->GetText(), s.text);
    // The byte length equals the caret index only because these texts are plain ASCII; other text
    // would need its UTF-16 length.
    EXPECT_EQ(z->GetCaretIndex(), int(std::string(s.text).size())) << "caret at the end";
  }
  EXPECT_EQ(w.changes, (std::vector<std::string>{"ab", "a", "ab", "abc", "ab"}))
      << "an undo at the first point and a redo at the last change nothing";
  EXPECT_EQ(w.events, w.changes);
  // The position is at "ab", between "a" and "abc". The new edit puts "abx" in the place of "abc",
  // so redo has nowhere to go and undo returns to "ab".
  Type(*z, "x");
  EXPECT_EQ(z->GetText(), "abx");
  Key(kY, true);
  EXPECT_EQ(z->GetText(), "abx") << "an edit after an undo drops what redo would restore";
  Key(kZ, true);
  EXPECT_EQ(z->GetText(), "ab");

  // Formats come back with the text.
  z->SetTextData(Runs({R("bold", "B"), R(" plain")}));
  Type(*z, "!");
  Key(kZ, true);
  EXPECT_EQ(kittest::Describe(z->GetTextData()), "bold/BA0 |  plain/A0");

  auto label = Zone("Dat");
  label->SetText("x");
  label->Undo();
  EXPECT_EQ(label->GetHistory().Size(), 0u) << "a display zone keeps no history";
}

// With N points kept out of 3N edits, the texts left are those of length 2N + 1 to 3N. If N were
// 100, 300 edits would leave lengths 201 to 300, and undoing 200 times would stop at 201.
TEST_F(TextZoneInput, TheHistoryKeepsABoundedNumberOfPoints) {
  auto z = Input();
  for (int i = 0; i < 3 * int(TextDataHistory::kMaxPoints); ++i) Type(*z, "x");
  EXPECT_EQ(z->GetHistory().Size(), TextDataHistory::kMaxPoints);
  for (size_t i = 0; i < 2 * TextDataHistory::kMaxPoints; ++i) Key(kZ, true);
  EXPECT_EQ(z->GetText().size(), 3 * TextDataHistory::kMaxPoints - TextDataHistory::kMaxPoints + 1)
      << "back to the oldest point kept";
}

// The history has a second bound, on bytes, because a few long texts can weigh more than many
// short ones. Old points are dropped from the front, and the position stays on the newest.
TEST(TextDataHistory, PagesOfTextAreBoundedInBytesAndTheNewestStays) {
  TextDataHistory h;
  const std::string page(200000, 'p');
  for (int i = 0; i < 40; ++i) h.Add(Runs({R(page + std::to_string(i))}));
  EXPECT_LE(h.Bytes(), TextDataHistory::kMaxBytes);
  EXPECT_LT(h.Size(), 40u);
  EXPECT_EQ(h.Position(), h.Size() - 1);
  // Undo returns null when there is no earlier point, so the pointer is checked before it is read.
  // The newest page ends in "39", so one step back must end in "38".
  const plat::Value* back = h.Undo();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->at(0).get("T").text(), page + "38");
  h.Add(Runs({R(std::string(8 << 20, 'h'))}));
  EXPECT_EQ(h.Size(), 1u) << "a point larger than the bound is kept alone";
  EXPECT_FALSE(h.Undo());
}

// A handler may be set with or without a meta value, but both forms share one slot: the second
// SetOnChange replaces the first, so no "plain" entry appears. The order in the list also shows
// that focusing comes before the typed letter, with the text still "hi".
TEST_F(TextZoneInput, CallbacksTakeTheirMetaValueLastAndOneSlotHoldsOne) {
  auto z = Input();
  std::vector<std::string> got;
  z->SetOnChange([&](const std::string& t) { got.push_back("plain " + t); });
  z->SetOnChange([&](const std::string& t, const plat::Value& meta) {
    got.push_back(t + " " + meta.textOr("?"));
  }, "row 3");
  z->SetOnEnter([&](const plat::Value& meta) { got.push_back("enter " + std::to_string(int(meta.number()))); }, 7);
  z->SetOnFocusIn([&](const std::string& t, const plat::Value& meta) { got.push_back("in " + t + meta.text()); }, "!");
  z->SetOnFocusOut([&](const std::string& t) { got.push_back("out " + t); });
  z->SetText("hi");
  Type(*z, "s");
  Key(kEnter);
  z->GetTextfield()->blur();
  EXPECT_EQ(got, (std::vector<std::string>{"in hi!", "his row 3", "enter 7", "out his"}));

  got.clear();
  int arrows = 0;
  z->addListener("OnArrowScroll", [&](plat::Event&) { ++arrows; });
  // Arrow keys reach the focused field, which lost its focus in the blur above. This focus reports
  // "in" again, which does no harm because the list is not read any more.
  z->GetTextfield()->focus();
  for (int k = kLeft; k <= kDown; ++k) Key(k);
  EXPECT_EQ(arrows, 4);

  int taps = 0, last = 0;
  z->SetCall([&] { ++taps, last = 1; });
  z->SetCall([&](const plat::Value& meta) { ++taps, last = int(meta.number()); }, 2);
  Tap(*z, 5, 5);
  EXPECT_EQ(taps, 1) << "one handler however often SetCall is called";
  EXPECT_EQ(last, 2);
}

// An owner can fill a zone from its change handler's data without being told of its own write.
// DispatchOnChange is the explicit way to announce the current text, and it leaves the count of
// sets at 1.
TEST_F(TextZoneInput, SetTextCallsNoChangeCallbackAndDispatchOnChangeCallsBoth) {
  auto z = Input();
  Watch w;
  w.on(*z);
  z->SetText("quiet");
  EXPECT_TRUE(w.changes.empty());
  EXPECT_TRUE(w.events.empty());
  EXPECT_EQ(w.sets, 1);
  z->DispatchOnChange();
  EXPECT_EQ(w.changes, std::vector<std::string>{"quiet"});
  EXPECT_EQ(w.events, std::vector<std::string>{"quiet"});
}

// Owners ask for the caret's position while they lay out, so the question must not count as an
// edit. Versions, history size and dirty flags are all noted beforehand and compared afterwards.
TEST_F(TextZoneInput, TheCaretProbeTouchesNothing) {
  auto z = Input();
  z->SetMultiline();
  z->SetText("first line\nsecond line\nthird");
  Watch w;
  w.on(*z);
  // "first line" and its line break take indexes 0 to 10, so the second line starts at 11 and
  // index 14 lies three letters into it.
  z->SetCaretIndex(14);  // in "second"
  Shot();                // drawn: nothing is dirty now
  const plat::TextField& f = *z->GetTextfield();
  const uint64_t version = f.version(), zoneVersion = z->GetTextVersion();
  const size_t history = z->GetHistory().Size();
  ASSERT_FALSE(f.dirty());
  const double y = z->GetCaretPosition();
  EXPECT_NEAR(y, f.lineMetrics(1).top, 0.01) << "the caret's line";
  EXPECT_EQ(f.version(), version) << "the field's text never changed";
  EXPECT_EQ(z->GetTextVersion(), zoneVersion);
  EXPECT_EQ(z->GetHistory().Size(), history);
  EXPECT_FALSE(f.dirty()) << "nothing to redraw";
  EXPECT_FALSE(z->dirty());
  EXPECT_TRUE(w.changes.empty());
  EXPECT_EQ(w.sets, 0);
  EXPECT_EQ(z->GetText(), "first line\nsecond line\nthird");
  z->SetCaretIndex(0);
  EXPECT_NEAR(z->GetCaretPosition(), f.lineMetrics(0).top, 0.01);
}

// An owner sizing the text of an empty input sees the caret take the new size at once, before
// any text arrives; the text typed then has it too.
TEST_F(TextZoneInput, AnEmptyInputsCaretFollowsItsSize) {
  auto z = Input();
  z->Focus();
  const plat::TextField& f = *z->GetTextfield();
  const double before = f.caretBounds().h;
  // Drawing clears the dirty flag, so the flag seen after SetSize can only come from SetSize.
  Shot();
  z->SetSize(3 * Txs());
  EXPECT_TRUE(f.dirty()) << "drawn again";
  EXPECT_NEAR(f.caretBounds().h, 3 * before, 2);
  Type(*z, "x");
  EXPECT_NEAR(f.caretBounds().h, 3 * before, 2);
  EXPECT_EQ(f.formatAt(0).size, 3 * Txs());
}

// The host is asked first and its answer decides: true means its editor has the zone and the field
// stays unfocused, false lets the field take the focus itself.
TEST_F(TextZoneInput, OnATouchHolderTheHostsEditorTakesTheInput) {
  auto host = std::make_shared<ScriptedHost>();
  auto z = Input();
  z->SetHost(host);
  z->GetTextfield()->setTouchMode(true);
  Tap(*z->GetTextfield(), 20, 10);
  ASSERT_EQ(host->opened.size(), 1u);
  EXPECT_EQ(host->opened[0], z.get());
  EXPECT_FALSE(z->GetTextfield()->focused()) << "no editing in place";

  host->takesZones = false;  // an editor that declines: the field edits in place
  Tap(*z->GetTextfield(), 20, 10);
  EXPECT_TRUE(z->GetTextfield()->focused());

  // The count is already 2 here, because the tap that was declined was recorded as well. This call
  // only starts a timer: nothing at 9 ms, the third opening by 11 ms.
  z->OnGlobalInputFocusIn();
  loop.advance(9);
  EXPECT_EQ(host->opened.size(), 2u);
  loop.advance(2);
  EXPECT_EQ(host->opened.size(), 3u) << "10 ms later";
}

TEST_F(TextZoneInput, NothingCallsIntoAZoneThatIsGone) {
  auto host = std::make_shared<ScriptedHost>();
  auto z = Input();
  z->SetHost(host);
  int changes = 0;
  z->SetOnChange([&](const std::string&) { ++changes; });
  z->SetOnFocusOut([&](const std::string&) { ++changes; });
  // The program may have timers of its own, so the zone's timer is counted against this number and
  // not against zero.
  const size_t timers = loop.pendingTimers();
  z->OnGlobalInputFocusIn();
  ASSERT_EQ(loop.pendingTimers(), timers + 1);
  // The field can outlive its zone when someone else holds it. Its handlers then must not reach
  // the zone any more, which the typing and the blur below try out.
  std::shared_ptr<plat::TextField> field = z->GetTextfield();  // an owner keeps the field
  z->Remove();
  z.reset();
  EXPECT_EQ(loop.pendingTimers(), timers) << "the editor's timer is cancelled";
  loop.advance(50);
  EXPECT_TRUE(host->opened.empty());
  layer()->addChild(field);
  field->focus();
  stage->injectText("typed after");
  field->blur();
  EXPECT_EQ(field->text(), "typed after");
  EXPECT_EQ(changes, 0);
}

// The callback lets go of the last references while the zone is still in the middle of handling
// the edit. The lambda captures held by reference on purpose: a copy stored in the zone's own
// callback would keep the zone alive for good.
TEST_F(TextZoneInput, AZoneDestroyedByItsOwnCallbackFinishesSafely) {
  auto z = Input();
  std::shared_ptr<TextZone> held = z;
  z->SetOnChange([&](const std::string&) {
    held->Remove();
    held.reset();
  });
  z.reset();
  held->GetTextfield()->focus();
  // held is null once the callback has run, so a weak pointer taken now is what can tell whether
  // the zone was really destroyed.
  std::weak_ptr<TextZone> gone = held;
  stage->injectText("x");
  EXPECT_TRUE(gone.expired());
}

TEST_F(TextZoneInput, MisspeltWordsAreMarkedWhereTheyStandAsWholeWords) {
  auto host = std::make_shared<ScriptedHost>();
  host->misspelt = {"helo", "wrld", "a"};
  auto z = Zone("Inp", 600);
  z->SetHost(host);
  z->SetInput(true);
  z->SetText("helo, wrld! a some more words here helox (helo)");
  // "helo" stands twice but is listed once, and "helox" does not count as it. The host would also
  // reject "a", so its absence comes from the zone not asking.
  EXPECT_EQ(z->GetSpellMarks().Words(), (std::vector<std::u16string>{u"helo", u"wrld"}))
      << "one letter is never checked";
  z->Update();
  EXPECT_FALSE(z->GetSpellCheck()->pen().empty());
  // The pen's bounds are one box around all marks. The zone is 600 wide to keep the text on one
  // line, so that box starts at the first letter and ends at that letter's bottom. The field's
  // position is added because character bounds are relative to the field.
  const plat::Rect marks = z->GetSpellCheck()->pen().bounds();
  const auto first = z->GetCharBounds(0);
  ASSERT_TRUE(first);
  EXPECT_NEAR(marks.x, z->GetTextfield()->x() + first->x, 0.01);
  EXPECT_NEAR(marks.bottom(), z->GetTextfield()->y() + first->bottom(), 0.01);

  // Typing a few characters checks only around the caret; a word gone leaves the list.
  z->GetTextfield()->focus();
  // The field is focused already, so Type below leaves the caret alone; a zone not yet focused
  // would have it sent to the end.
  z->SetCaretIndex(4);
  Key(kBackspace);  // "hel, ..." (the first change since the text was set checks it all)
  host->checked.clear();
  Type(*z, "lo");  // "hello, ..."
  EXPECT_EQ(z->GetSpellMarks().Words(), (std::vector<std::u16string>{u"helo", u"wrld"}))
      << "(helo) still stands as a whole word";
  for (const std::string& w : host->checked) EXPECT_NE(w, "helox") << "beyond 20 characters";
  z->SetText("hello world");
  z->Update();
  EXPECT_TRUE(z->GetSpellMarks().Words().empty());
  EXPECT_TRUE(z->GetSpellCheck()->pen().empty());

  // The word is still on the host's misspelt list, so only the language can keep the marks empty.
  host->language = "None";
  z->SetText("helo");
  EXPECT_TRUE(z->GetSpellMarks().Words().empty()) << "no language, no checks";
}

TEST_F(TextZoneInput, SettingsCopyFromAnotherZone) {
  auto host = std::make_shared<ScriptedHost>();
  auto from = Input();
  from->SetHost(host);
  from->SetInput(true);
  from->SetPassword();
  from->SetMultiline();
  from->SetMaxChar(12);
  from->SetDecimalInput();
  from->SetTextData(Runs({R("1.5", "B")}));
  // The target gets nothing but its theme and size, so what the checks find on it comes from the
  // copy. The text goes along with its formats, and the host is shared, not duplicated.
  auto to = Zone("Inp");
  to->SetSettingsFrom(*from);
  EXPECT_EQ(to->GetRestrict(), from->GetRestrict());
  EXPECT_TRUE(to->IsPassword());
  EXPECT_TRUE(to->IsMultiline());
  EXPECT_EQ(to->GetMaxChars(), 12);
  EXPECT_TRUE(to->HasSpellCheck());
  EXPECT_TRUE(to->HasDecimalInput());
  EXPECT_EQ(kittest::Describe(to->GetTextData()), "1.5/BA0");
  EXPECT_EQ(to->GetHost(), host);
}

// The bullets exist only in what the field displays, one for each character. Owners read the real
// text, so nothing needs decoding on their side.
TEST_F(TextZoneInput, APasswordShowsBulletsAndKeepsItsText) {
  auto z = Input();
  z->SetPassword();
  Type(*z, "secret");
  EXPECT_EQ(z->GetText(), "secret");
  EXPECT_EQ(z->GetTextfield()->model().displayText(), std::u16string(6, u'\u2022'));
  EXPECT_TRUE(z->IsPassword());
}

}  // namespace
