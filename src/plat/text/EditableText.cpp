/*
 * Turns requested edits into changes of text_ and its parallel formats_, remembering each as a
 * step that can be undone. Typing, deleting and program replacements work out a range and the new
 * text, then meet in record, which saves the old state, calls apply and hands the step to
 * history_. undo and redo call apply directly, so they record nothing, while setText bypasses both
 * and clears the history. Caret steps only read text_, asking Pango for the breaks in a window
 * around the position.
 */
#include "plat/text/EditableText.h"

#include <pango/pango.h>

#include <algorithm>
#include <vector>

#include "plat/text/Utf16Map.h"

namespace plat {
namespace {

constexpr char16_t kBullet = 0x2022;
// Character clusters and words are found in a stretch of text around the position: they are
// local, and looking at the whole of a long text on every key would be slow.
constexpr int kClusterReach = 64;
constexpr int kWordReach = 256;

// "\r\n" and lone "\r" become "\n"; lone surrogates U+FFFD; at most `room` units, never ending
// inside a surrogate pair.
std::u16string Normalise(std::u16string_view in, size_t room) {
  std::u16string out;
  out.reserve(std::min(in.size(), room));
  for (size_t i = 0; i < in.size() && out.size() < room; ++i) {
    if (in[i] == u'\r') {
      out += u'\n';
      // Skipping the "\n" makes "\r\n" one line break: "a\r\nb" goes in as four units and comes
      // out as three.
      if (i + 1 < in.size() && in[i + 1] == u'\n') ++i;
    } else {
      out += in[i];
    }
  }
  out = Utf16Map::Sanitize(out);
  if (!out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF && out.size() < in.size()) {
    out.pop_back();  // the pair was cut by `room`
  }
  return out;
}

// `formats`, which counts in `in`, moved onto `out` = Normalise(in, ...): each "\n" dropped after a
// "\r" leaves its run, run ends stay off the middle of a surrogate pair, and the text beyond the
// runs takes `rest`.
FormatRuns FollowNormalised(std::u16string_view in, const FormatRuns& formats,
                            std::u16string_view out, const CharFormat& rest) {
  FormatRuns moved;
  const int length = static_cast<int>(out.size());
  size_t scanned = 0;
  int dropped = 0;
  // The count only moves forward, so positions must not fall from call to call; runs in text order
  // give that, and `in` is scanned once in total. For "a\r\nb" the answer is 0 at position 2 and 1
  // at position 3.
  const auto droppedBefore = [&](int pos) {
    for (; scanned < std::min(static_cast<size_t>(pos), in.size()); ++scanned) {
      if (in[scanned] == u'\n' && scanned > 0 && in[scanned - 1] == u'\r') ++dropped;
    }
    return dropped;
  };
  int at = 0;
  for (const FormatRuns::Run& r : formats.runs()) {
    if (at >= length) break;
    // With runs ending at 2 and 4 in "a\r\nb", the new ends are 2 and 3: the line break takes the
    // format of its "\r".
    const int end = Utf16Map::Snap(out, r.end - droppedBefore(r.end));
    // A run that held nothing but a dropped "\n" now ends where it starts and is left out.
    if (end > at) moved.append(end - at, r.format);
    at = std::max(at, end);
  }
  moved.append(length - at, rest);
  return moved;
}

struct Breaks {
  std::vector<int> units;  // the unit of each character position (and of the end)
  std::vector<PangoLogAttr> attrs;
};

// units and attrs share an index, with one entry per code point and one for the end, since Pango
// fills one attribute more than there are characters. Adding `from` makes the units count in the
// whole text: a letter and a surrogate pair starting at 10 give 10, 11 and 13.
Breaks FindBreaks(std::u16string_view text, int from, int to) {
  Breaks b;
  Utf16Map map(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
  const std::string& s = map.utf8();
  for (const char* p = s.c_str(); p < s.c_str() + s.size(); p = g_utf8_next_char(p)) {
    b.units.push_back(from + map.unitOf(static_cast<int>(p - s.c_str())));
  }
  b.units.push_back(to);
  b.attrs.resize(b.units.size());
  pango_get_log_attrs(s.c_str(), static_cast<int>(s.size()), -1, pango_language_from_string("en"),
                      b.attrs.data(), static_cast<int>(b.attrs.size()));
  return b;
}

}  // namespace

std::string EditableText::utf8() const { return Utf16Map::Encode(text_); }

int EditableText::snap(int i) const { return Utf16Map::Snap(text_, i); }

// --- text ---

void EditableText::setText(std::string_view utf8) { setText(Utf16Map::Decode(utf8)); }

void EditableText::setText(std::u16string_view text) { setText(text, FormatRuns{}); }

void EditableText::setText(std::u16string_view text, const FormatRuns& formats) {
  text_ = Normalise(text, kMaxLength);
  formats_ = FollowNormalised(text, formats, text_, defaultFormat_);
  // Old steps hold positions in the text just replaced, so undoing one here would change the wrong
  // place.
  history_.clear();
  ++version_;
  // Selecting the old ends again clamps them into the new text, which may be shorter.
  select(anchor_, caret_);
}

void EditableText::replace(int start, int end, std::string_view utf8,
                           const std::optional<CharFormat>& format) {
  replace(start, end, Utf16Map::Decode(utf8), format);
}

// The result may refer into formats_, so callers copy it into their own runs before apply changes
// them. An insertion at 0 has no character before it and takes the format of the first one.
const CharFormat& EditableText::insertFormat(int start, int end) const {
  if (length() == 0) return defaultFormat_;
  if (end > start) return formatAt(start);
  return formatAt(start > 0 ? start - 1 : 0);
}

void EditableText::replace(int start, int end, std::u16string_view text,
                           const std::optional<CharFormat>& format) {
  start = snap(start);
  // A reversed range becomes an insertion at `start`: (5, 3) is treated as (5, 5).
  end = snap(std::max(start, end));
  size_t room = static_cast<size_t>(kMaxLength - (length() - (end - start)));
  std::u16string put = Normalise(text, room);
  FormatRuns f;
  f.reset(static_cast<int>(put.size()), format ? *format : insertFormat(start, end));
  // The selection keeps its place in the text around the change.
  const int delta = static_cast<int>(put.size()) - (end - start);
  // Replacing [2, 5) with one unit gives a delta of -2: an end at 7 moves to 5, one at 3 lands
  // after the new text at 3, and one at 2 stays. An end right at an insertion point moves behind
  // the inserted text.
  const auto moved = [&](int i) {
    if (i >= end) return i + delta;
    if (i > start) return start + static_cast<int>(put.size());
    return i;
  };
  record(start, end, put, f, moved(anchor_), moved(caret_));
}

// Changes text and formats together so that both keep the same length. It leaves selection and
// history to the caller, and expects a range already inside the text.
void EditableText::apply(int start, int end, const std::u16string& text, const FormatRuns& formats) {
  text_.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
  formats_.erase(start, end);
  formats_.insert(start, formats);
  ++version_;
}

// A user's edit: applied, recorded, the caret collapsed at `caretAfter`.
void EditableText::edit(int start, int end, const std::u16string& text, const FormatRuns& formats,
                        int caretAfter) {
  record(start, end, text, formats, caretAfter, caretAfter);
}

// Applies a change and keeps its step in the history, with the selection before and after.
void EditableText::record(int start, int end, const std::u16string& text,
                          const FormatRuns& formats, int anchorAfter, int caretAfter) {
  TextEdit step;
  step.start = start;
  // The removed text, its formats and the old selection must be read before apply overwrites them.
  step.removed = text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  step.removedFormats = formats_.slice(start, end);
  step.inserted = text;
  step.insertedFormats = formats;
  step.anchorBefore = anchor_;
  step.caretBefore = caret_;
  step.anchorAfter = anchorAfter;
  step.caretAfter = caretAfter;
  apply(start, end, text, formats);
  anchor_ = anchorAfter;
  caret_ = caretAfter;
  history_.record(std::move(step));
}

// --- formats ---

void EditableText::setDefaultFormat(const CharFormat& f) {
  if (f == defaultFormat_) return;
  defaultFormat_ = f;
  ++version_;
}

void EditableText::setFormat(int start, int end, const CharFormat& f) {
  // Format changes add no step to the history; undo covers replacements of text only.
  formats_.set(snap(start), snap(end), f);
  ++version_;
}

void EditableText::changeFormat(int start, int end, const FormatChange& c) {
  formats_.change(snap(start), snap(end), c);
  ++version_;
}

// --- selection ---

void EditableText::select(int anchor, int caret) {
  anchor_ = snap(anchor);
  caret_ = snap(caret);
}

// --- user edits ---

bool EditableText::type(std::string_view utf8) { return type(Utf16Map::Decode(utf8)); }

std::u16string EditableText::filterTyped(std::u16string_view text) const {
  std::u16string in = Normalise(text, kMaxLength);
  std::u16string out;
  size_t room = static_cast<size_t>(kMaxLength - (length() - (selectionEnd() - selectionStart())));
  if (maxChars_ > 0) {
    // The selection is about to be replaced, so its units count as free: with a maximum of 10, a
    // length of 10 and 3 units selected, 3 more fit. The limit counts UTF-16 units, so a surrogate
    // pair uses two.
    int used = length() - (selectionEnd() - selectionStart());
    room = std::min(room, static_cast<size_t>(std::max(0, maxChars_ - used)));
  }
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    size_t units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size()) {
      // The restriction judges whole code points, so a pair is joined first: 0xD83D 0xDE00 gives
      // 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      units = 2;
    }
    bool control = c < 0x20 || c == 0x7F;
    bool ok = control ? (c == U'\n' && multiline_) : restriction_.allows(c);
    if (ok) {
      // Stops at the first allowed character that does not fit, so a pair is never halved and no
      // later, shorter character slips in.
      if (out.size() + units > room) break;
      out.append(in.substr(i, units));
    }
    i += units - 1;
  }
  return out;
}

bool EditableText::type(std::u16string_view text) {
  std::u16string put = filterTyped(text);
  // When nothing typed is allowed, the selection stays as it is instead of being deleted.
  if (put.empty()) return false;
  int start = selectionStart(), end = selectionEnd();
  FormatRuns f;
  f.reset(static_cast<int>(put.size()), insertFormat(start, end));
  edit(start, end, put, f, start + static_cast<int>(put.size()));
  return true;
}

bool EditableText::backspace() {
  int start = selectionStart(), end = selectionEnd();
  if (start == end) {
    if (start == 0) return false;
    start = snap(start - 1);  // one code point: a mark can be taken off its letter
  }
  edit(start, end, {}, {}, start);
  return true;
}

bool EditableText::deleteForward() {
  int start = selectionStart(), end = selectionEnd();
  if (start == end) {
    if (end == length()) return false;
    // Unlike backspace, this takes the whole cluster: an "e" with a combining accent goes in one
    // step.
    end = nextCursor(end);
  }
  edit(start, end, {}, {}, start);
  return true;
}

std::optional<std::string> EditableText::copy() const {
  if (password_ || !hasSelection()) return std::nullopt;
  return Utf16Map::Encode(std::u16string_view(text_).substr(
      static_cast<size_t>(selectionStart()), static_cast<size_t>(selectionEnd() - selectionStart())));
}

bool EditableText::cut() {
  if (password_ || !hasSelection()) return false;
  // With a selection, backspace removes exactly that. The text is not returned, so a caller
  // wanting it must call copy first.
  return backspace();
}

bool EditableText::undo() {
  const TextEdit* step = history_.undo();
  if (!step) return false;
  // The step's inserted text now occupies the range to replace. If "a" in "cat" became "u", undo
  // puts "a" back over [1, 2). The pointer into history_ stays valid because apply does not touch
  // the history.
  apply(step->start, step->start + static_cast<int>(step->inserted.size()), step->removed,
        step->removedFormats);
  select(step->anchorBefore, step->caretBefore);
  return true;
}

bool EditableText::redo() {
  const TextEdit* step = history_.redo();
  if (!step) return false;
  apply(step->start, step->start + static_cast<int>(step->removed.size()), step->inserted,
        step->insertedFormats);
  select(step->anchorAfter, step->caretAfter);
  return true;
}

// --- settings and display ---

void EditableText::setPassword(bool on) {
  if (on == password_) return;
  password_ = on;
  ++version_;  // what is shown changed
}

std::u16string EditableText::displayText() const {
  if (!password_) return text_;
  // One bullet per code unit keeps every index valid in both strings; a surrogate pair therefore
  // shows two.
  std::u16string shown(text_.size(), kBullet);
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == u'\n') shown[i] = u'\n';
  }
  return shown;
}

// --- caret steps ---

int EditableText::nextCursor(int i) const {
  i = snap(i);
  if (i >= length()) return length();
  // Starting before `i` lets Pango see the cluster around it, not just what follows.
  int from = snap(i - kClusterReach), to = snap(std::min(length(), i + kClusterReach));
  if (to <= i) to = length();
  Breaks b = FindBreaks(text_, from, to);
  for (size_t k = 0; k < b.units.size(); ++k) {
    if (b.units[k] > i && b.attrs[k].is_cursor_position) return b.units[k];
  }
  return to;
}

int EditableText::previousCursor(int i) const {
  i = snap(i);
  if (i <= 0) return 0;
  int from = snap(i - kClusterReach), to = snap(std::min(length(), i + kClusterReach));
  Breaks b = FindBreaks(text_, from, to);
  for (size_t k = b.units.size(); k-- > 0;) {
    if (b.units[k] < i && b.attrs[k].is_cursor_position) return b.units[k];
  }
  return from;
}

int EditableText::nextWordEnd(int i) const {
  i = snap(i);
  // A password is crossed in one jump, so the caret does not show where its words end.
  if (password_ || i >= length()) return length();
  int from = snap(i - 1), to = snap(std::min(length(), i + kWordReach));
  Breaks b = FindBreaks(text_, from, to);
  for (size_t k = 0; k < b.units.size(); ++k) {
    if (b.units[k] > i && b.attrs[k].is_word_end) return b.units[k];
  }
  // Without a word end in the window, the caret goes to the window's edge, so a very long word is
  // crossed in several steps.
  return to;
}

int EditableText::previousWordStart(int i) const {
  i = snap(i);
  if (password_ || i <= 0) return 0;
  int from = snap(i - kWordReach), to = snap(std::min(length(), i + 1));
  Breaks b = FindBreaks(text_, from, to);
  for (size_t k = b.units.size(); k-- > 0;) {
    // The strict comparison makes repeated calls progress: in "one two", 7 leads to 4, and 4 leads
    // to 0.
    if (b.units[k] < i && b.attrs[k].is_word_start) return b.units[k];
  }
  return from;
}

}  // namespace plat
