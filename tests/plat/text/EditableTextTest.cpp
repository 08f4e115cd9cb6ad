// The editable text model: restriction lists, maximum length, the history, indices at surrogate
// pairs and combining marks, password mode, hostile input, and a text set with its formats.
#include <gtest/gtest.h>

#include <string>

#include "plat/text/EditableText.h"
#include "plat/text/Restriction.h"
#include "plat/text/Utf16Map.h"

namespace plat {
namespace {

// Each pattern is tried both ways: `allowed` must be typed in whole, and `refused` must leave
// nothing at all, so a single character of it let through fails the case.
struct RestrictCase {
  const char* pattern;
  const char* allowed;
  const char* refused;
};

TEST(Restriction, ListsRangesEscapesAndExclusions) {
  const RestrictCase cases[] = {
      {"", "aZ9 -\\^\xC3\xA9", ""},
      {"0-9", "0159", "a -.x"},
      {"a-z A-Z 0-9", "amzAMZ09 ", "-_.\xC3\xA9"},
      {"\\-0-9.^ ", "-0123456789.", " a+,"},  // the decimal list: minus, digits, point; no blank
      {"^0-9", "a -.\xC3\xA9", "0123456789"},
      {"a-z^m", "abnz", "mA"},
      {"a-z^m^m", "abmz", "A"},  // a later entry overrides the exclusion
      {"\\\\\\^", "\\^", "a"},    // escaped backslash and caret
      {"-a", "-a", "b"},          // a leading hyphen is literal
      {"a-", "a-", "b"},          // so is a trailing one
      {"z-a", "", "azm"},         // backwards: nothing
      {"^", "anything", ""},
      {"\xC3\xA0-\xC3\xBF", "\xC3\xA9\xC3\xBF", "az"},  // ranges of non-ASCII characters
      {"\xF0\x9F\x98\x80-\xF0\x9F\x98\x8F", "\xF0\x9F\x98\x82", "a\xF0\x9F\x98\x90"},  // astral
  };
  for (const RestrictCase& c : cases) {
    // Only the empty pattern counts as no restriction. "^" lets everything through and still has
    // to report that it restricts.
    EXPECT_EQ(Restriction(c.pattern).restricts(), *c.pattern != 0);
    EditableText t;
    t.setRestriction(c.pattern);
    t.type(c.allowed);
    EXPECT_EQ(t.utf8(), c.allowed) << "pattern \"" << c.pattern << "\"";
    // Setting the text ignores the restriction, so this empties the field under every pattern.
    // Otherwise the check below would still see the allowed characters.
    t.setText("");
    t.type(c.refused);
    EXPECT_EQ(t.utf8(), "") << "pattern \"" << c.pattern << "\" let in part of \"" << c.refused << "\"";
  }
}

TEST(EditableText, TypingRespectsTheMaximumLengthBesideTheSelection) {
  // A `max` of 0 means no limit, and equal selection ends mean a plain caret. The room is the
  // maximum less what stays beside the selection: in the third case 5 - (5 - 2) = 2, so "XY" goes
  // in and "Z" is dropped. Text that is too long is cut to fit, not refused whole.
  struct Case {
    int max;
    const char* before;
    int selStart, selEnd;
    const char* typed;
    const char* after;
  } cases[] = {
      {5, "abc", 3, 3, "defgh", "abcde"},
      {5, "abcde", 5, 5, "x", "abcde"},
      {5, "abcde", 1, 3, "XYZ", "aXYde"},  // two replaced: room for two
      {0, "abc", 3, 3, "defgh", "abcdefgh"},
      // An astral character is two code units: it does not fit into the last free unit.
      {4, "abc", 3, 3, "\xF0\x9F\x98\x80", "abc"},
      {5, "abc", 3, 3, "\xF0\x9F\x98\x80z", "abc\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    EditableText t;
    t.setText(c.before);
    t.setMaxChars(c.max);
    t.select(c.selStart, c.selEnd);
    t.type(c.typed);
    EXPECT_EQ(t.utf8(), c.after) << c.before << " + " << c.typed;
  }
}

TEST(EditableText, TheProgramIsNotRestricted) {
  EditableText t;
  t.setRestriction("0-9");
  t.setMaxChars(3);
  t.setText("hello world");
  EXPECT_EQ(t.utf8(), "hello world");
  // Like setText, replace is an edit by the program: the letters pass a digits-only list, and the
  // 11 units stay although the maximum is 3.
  t.replace(0, 5, "HELLO");
  EXPECT_EQ(t.utf8(), "HELLO world");
  t.setCaret(11);
  // "1" is on the restriction list, so only the length can be what refuses it.
  EXPECT_FALSE(t.type("1"));  // already over the maximum
}

TEST(EditableText, ControlCharactersAndLineBreaksWhenTyped) {
  EditableText t;
  // The literal is split after \x01 because a hex escape takes every hex digit that follows:
  // "\x01c" would be the one character 0x1C.
  t.type("a\tb\x01" "c\x7f\r\nd");
  EXPECT_EQ(t.utf8(), "abcd");  // single line: no break typed
  t.setText("");
  t.setMultiline(true);
  // CR LF counts as one break, and a lone CR or LF as one each, so three breaks come out of four
  // break characters.
  t.type("a\r\nb\rc\nd");
  EXPECT_EQ(t.utf8(), "a\nb\nc\nd");
  t.setText("x\r\ny\rz");  // set by the program: breaks kept as "\n"
  EXPECT_EQ(t.utf8(), "x\ny\nz");
}

TEST(EditableText, UndoAndRedoStepThroughEdits) {
  EditableText t;
  t.setMultiline(true);
  t.type("ab");
  t.type("c");
  t.backspace();
  t.select(0, 1);
  t.type("X");
  EXPECT_EQ(t.utf8(), "Xb");
  // The four edits undone from the last to the first. Each call to type is a step of its own, and
  // the selection made before "X" is none, so four undos reach the empty text.
  const char* back[] = {"ab", "abc", "ab", ""};
  for (const char* want : back) {
    ASSERT_TRUE(t.undo());
    EXPECT_EQ(t.utf8(), want);
  }
  EXPECT_FALSE(t.undo());  // at the first point nothing changes
  EXPECT_EQ(t.utf8(), "");
  ASSERT_TRUE(t.redo());
  ASSERT_TRUE(t.redo());
  EXPECT_EQ(t.utf8(), "abc");
  // Redo brings back the caret too: it stands after the "c" that the second redo typed again.
  EXPECT_EQ(t.caret(), 3);
  t.type("!");  // an edit after undo drops what redo would have restored
  EXPECT_FALSE(t.redo());
  EXPECT_EQ(t.utf8(), "abc!");
  ASSERT_TRUE(t.undo());
  EXPECT_EQ(t.utf8(), "abc");
}

TEST(EditableText, UndoRestoresFormatsAndSelection) {
  EditableText t;
  t.setText("bold");
  CharFormat b;
  b.bold = true;
  t.setFormat(0, 4, b);
  t.select(0, 4);
  // The selection covers the whole word, so this one edit removes all the bold text. The undo
  // below has to bring back text, formats and selection together.
  t.type("x");
  EXPECT_TRUE(t.formatAt(0).bold);  // typed over bold text: bold
  ASSERT_TRUE(t.undo());
  EXPECT_EQ(t.utf8(), "bold");
  EXPECT_TRUE(t.formatAt(3).bold);
  EXPECT_EQ(t.selectionStart(), 0);
  EXPECT_EQ(t.selectionEnd(), 4);
}

TEST(EditableText, TheHistoryIsBounded) {
  EditableText t;
  // At most 10 steps and 1000 units. The 50 single letters stay far below the second limit, so
  // only the number of steps can bind: the oldest 40 are forgotten, and undoing the other 10
  // leaves 40 letters.
  t.history().setLimits(10, 1000);
  for (int i = 0; i < 50; ++i) t.type("a");
  EXPECT_EQ(t.history().size(), 10u);
  int undone = 0;
  while (t.undo()) ++undone;
  EXPECT_EQ(undone, 10);
  EXPECT_EQ(t.length(), 40);
  t.history().setLimits(100, 64);  // by the units it holds too
  t.setText("");
  // Twenty steps are within the limit of 100, but the 200 units typed are far over 64, so this
  // time the units must push old steps out.
  for (int i = 0; i < 20; ++i) t.type(std::string(10, 'b'));
  EXPECT_LE(t.history().units(), 64u);
}

TEST(EditableText, IndicesNeverSplitSurrogatePairs) {
  // "a😀b": the emoji is the units 1 and 2.
  EditableText t;
  t.setText("a\xF0\x9F\x98\x80" "b");
  ASSERT_EQ(t.length(), 4);
  // Index 2 lies between the two halves of the emoji and moves down to the start of the pair.
  t.setCaret(2);
  EXPECT_EQ(t.caret(), 1);
  t.select(2, 4);
  EXPECT_EQ(t.anchor(), 1);
  EXPECT_EQ(t.nextCursor(1), 3);
  EXPECT_EQ(t.previousCursor(3), 1);
  t.setCaret(3);
  ASSERT_TRUE(t.backspace());  // the whole pair goes
  EXPECT_EQ(t.utf8(), "ab");
  t.setText("a\xF0\x9F\x98\x80" "b");
  // The start moves down from 2 to 1 while the end, 3, is already a boundary, so both halves go
  // and no lone surrogate is left behind.
  t.replace(2, 3, "X");  // from the middle of the pair: the pair is replaced whole
  EXPECT_EQ(t.utf8(), "aXb");
  std::u16string lone = u"x";
  lone += static_cast<char16_t>(0xD800);
  t.setText(lone);
  EXPECT_EQ(t.text(), u"x\uFFFD");
}

TEST(EditableText, CombiningMarksMoveWithTheirLetter) {
  // "e" + combining acute, then "x": one cluster of two units.
  EditableText t;
  t.setText("e\xCC\x81x");
  ASSERT_EQ(t.length(), 3);
  // The cursor steps over the letter and its mark together, although index 1 is not inside a
  // surrogate pair.
  EXPECT_EQ(t.nextCursor(0), 2);
  EXPECT_EQ(t.previousCursor(2), 0);
  t.setCaret(0);
  ASSERT_TRUE(t.deleteForward());  // the cluster goes whole
  EXPECT_EQ(t.utf8(), "x");
  t.setText("e\xCC\x81x");
  t.setCaret(2);
  ASSERT_TRUE(t.backspace());  // backspace takes the mark off its letter
  EXPECT_EQ(t.utf8(), "ex");
}

TEST(EditableText, PasswordTextIsShownMaskedAndNeverCopied) {
  EditableText t;
  t.setPassword(true);
  t.type("secret");
  EXPECT_EQ(t.displayText(), std::u16string(6, u'\u2022'));
  // With everything selected, copy and cut have something to take, so their refusal below can only
  // come from the password mode.
  t.selectAll();
  EXPECT_FALSE(t.copy().has_value());
  EXPECT_FALSE(t.cut());
  EXPECT_EQ(t.utf8(), "secret");
  EXPECT_EQ(t.previousWordStart(6), 0);  // words are not revealed
  t.setPassword(false);
  // Leaving the password mode keeps the selection, so the same text can be copied without
  // selecting it again.
  EXPECT_EQ(t.copy().value_or(""), "secret");
  EXPECT_TRUE(t.cut());
  EXPECT_EQ(t.utf8(), "");
}

TEST(EditableText, HostileInputIsClampedNeverACrash) {
  EditableText t;
  t.setText("abc");
  t.select(-100, 1000);
  EXPECT_EQ(t.anchor(), 0);
  EXPECT_EQ(t.caret(), 3);
  // The start is clamped to 3, and an end before the start makes an empty range there, not a
  // swapped one: "x" is added at the end and nothing is replaced.
  t.replace(50, -7, "x");
  EXPECT_EQ(t.utf8(), "abcx");
  t.setFormat(-5, 500, CharFormat{});
  t.changeFormat(2, 1, FormatChange{});
  EXPECT_EQ(t.formats().length(), t.length());
  EXPECT_EQ(t.nextCursor(1 << 30), t.length());
  EXPECT_EQ(t.previousCursor(-9), 0);
  t.setCaret(2);
  // Each broken byte becomes a U+FFFD of its own, five before "ok" and two after it, all inserted
  // at the caret between "b" and "c".
  t.type("\xff\xfe\xed\xa0\x80" "ok\xc0\xaf");  // broken UTF-8, an encoded surrogate, overlong
  EXPECT_EQ(t.text(), u"ab\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDok\uFFFD\uFFFDcx");
  std::string huge(EditableText::kMaxLength + 12345, 'h');
  t.setText(huge);
  EXPECT_EQ(t.length(), EditableText::kMaxLength);
  t.setCaret(t.length());
  EXPECT_FALSE(t.type("more"));
  // The field is full, so typing succeeds only because the selected text gives up its room.
  t.selectAll();
  EXPECT_TRUE(t.type("z"));
  EXPECT_EQ(t.utf8(), "z");
}

TEST(EditableText, ReplaceKeepsTheSelectionInPlace) {
  EditableText t;
  t.setText("hello world");
  t.select(6, 11);
  // Five units become two, so everything behind them moves back by 3: the selection goes from 6-11
  // to 3-8 and still holds "world".
  t.replace(0, 5, "HI");
  EXPECT_EQ(t.utf8(), "HI world");
  EXPECT_EQ(t.anchor(), 3);
  EXPECT_EQ(t.caret(), 8);
  CharFormat red;
  red.color = 0xFF0000;
  // An empty range at the end is an insertion. Its own format applies to the new "!" at 8 only,
  // and the "d" at 7 keeps the default colour.
  t.replace(8, 8, "!", red);
  EXPECT_EQ(t.formatAt(8).color, 0xFF0000u);
  EXPECT_EQ(t.formatAt(7).color, 0u);
}

// Each run as "start-end:size".
std::string Sizes(const FormatRuns& runs) {
  std::string out;
  for (const FormatRuns::Run& r : runs.runs()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(r.start) + "-" + std::to_string(r.end) + ":" +
           std::to_string(static_cast<int>(r.format.size));
  }
  return out;
}

// The counts are units of the text as passed in, before its line breaks are converted. Neighbours
// need different sizes, since append joins equal formats into one run.
FormatRuns SizedRuns(std::initializer_list<std::pair<int, int>> countAndSize) {
  FormatRuns runs;
  for (auto [count, size] : countAndSize) {
    CharFormat f;
    f.size = size;
    runs.append(count, f);
  }
  return runs;
}

TEST(EditableText, TextAndFormatsSetAtOnceFollowTheTextAsItIsKept) {
  // A CR LF pair becomes one "\n" in the format of its CR. With "a\r\nb" and runs of 2 and 2, the
  // first covers "a\r" and the second "\nb"; the LF goes, so the second keeps only the "b", as
  // 2-3.
  struct Case {
    const char* what;
    std::u16string text;
    FormatRuns formats;
    std::u16string kept;
    const char* runs;  // the default format has size 12
  } cases[] = {
      {"as given", u"abcdef", SizedRuns({{2, 20}, {3, 30}, {1, 40}}), u"abcdef",
       "0-2:20 2-5:30 5-6:40"},
      {"the rest in the default", u"abcdef", SizedRuns({{2, 20}}), u"abcdef", "0-2:20 2-6:12"},
      {"no runs", u"abc", FormatRuns{}, u"abc", "0-3:12"},
      {"runs past the text dropped", u"ab", SizedRuns({{1, 20}, {5, 30}, {9, 40}}), u"ab",
       "0-1:20 1-2:30"},
      {"CR LF in one run", u"a\r\nb", SizedRuns({{3, 20}, {1, 30}}), u"a\nb", "0-2:20 2-3:30"},
      {"CR LF across runs", u"a\r\nb", SizedRuns({{2, 20}, {2, 30}}), u"a\nb", "0-2:20 2-3:30"},
      {"a run of the dropped LF alone goes", u"a\r\nb", SizedRuns({{2, 20}, {1, 30}, {1, 40}}),
       u"a\nb", "0-2:20 2-3:40"},
      {"lone CRs stay", u"\r\r\n\rx", SizedRuns({{1, 20}, {3, 30}, {1, 40}}), u"\n\n\nx",
       "0-1:20 1-3:30 3-4:40"},
      {"never inside a surrogate pair", u"a\U0001F600b", SizedRuns({{2, 20}, {2, 30}}),
       u"a\U0001F600b", "0-1:20 1-4:30"},
      {"empty", u"", SizedRuns({{3, 20}}), u"", ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditableText t;
    // An old text, a selection and an edit come first, so that a state carried over from them
    // would show in the checks below. The selection ends past the shortest of the new texts.
    t.setText("old");
    t.select(1, 3);
    t.replace(0, 0, "x");
    const uint64_t version = t.version();
    t.setText(c.text, c.formats);
    EXPECT_EQ(t.text(), c.kept);
    EXPECT_EQ(Sizes(t.formats()), c.runs);
    EXPECT_EQ(t.formats().length(), t.length());
    EXPECT_GT(t.version(), version);
    EXPECT_FALSE(t.canUndo()) << "the history starts again";
    EXPECT_LE(t.selectionEnd(), t.length());
  }
  // Past the longest text, formats and all.
  EditableText t;
  // The first run stops one unit short of the limit, so just one unit of the second run's 20 is
  // kept.
  t.setText(std::u16string(EditableText::kMaxLength + 10, u'w'),
            SizedRuns({{EditableText::kMaxLength - 1, 20}, {20, 30}}));
  EXPECT_EQ(t.length(), EditableText::kMaxLength);
  EXPECT_EQ(Sizes(t.formats()), "0-262143:20 262143-262144:30");
}

TEST(EditableText, ManyRunsSetAtOnceKeepEveryFormat) {
  constexpr int kRuns = 20000;
  std::u16string text;
  FormatRuns formats;
  for (int k = 0; k < kRuns; ++k) {
    // Runs of 1, 2 and 3 units in turn make 39999 units in all, well below the maximum length, so
    // nothing is cut off.
    const int count = 1 + k % 3;
    text.append(static_cast<size_t>(count), static_cast<char16_t>(u'a' + k % 26));
    CharFormat f;
    // The size differs between any two neighbours, so none of them join and the count of runs must
    // come out exactly.
    f.size = 10 + k % 7;
    f.bold = k % 2 == 1;
    formats.append(count, f);
  }
  EditableText t;
  t.setText(text, formats);
  ASSERT_EQ(t.formats().runs().size(), static_cast<size_t>(kRuns));
  for (int k = 0; k < kRuns; ++k) {
    const FormatRuns::Run& r = t.formats().runs()[static_cast<size_t>(k)];
    // ASSERT stops at the first run that differs; one wrong boundary would otherwise report
    // thousands of the runs after it.
    ASSERT_EQ(r.start, formats.runs()[static_cast<size_t>(k)].start) << k;
    ASSERT_EQ(r.format, formats.runs()[static_cast<size_t>(k)].format) << k;
  }
}

TEST(EditableText, TheDefaultFormatMovesTheVersionWhenItChanges) {
  EditableText t;
  const uint64_t before = t.version();
  CharFormat f = t.defaultFormat();
  t.setDefaultFormat(f);
  EXPECT_EQ(t.version(), before) << "the same format changes nothing";
  f.size = 30;
  t.setDefaultFormat(f);
  EXPECT_GT(t.version(), before) << "an empty text's line is laid out in it";
  // An empty text has no run to answer from, so the default format is returned.
  EXPECT_EQ(t.formatAt(0).size, 30);
}

}  // namespace
}  // namespace plat
