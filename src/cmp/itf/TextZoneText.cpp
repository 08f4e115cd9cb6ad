// TextZone: text data, the text operations, the change handling, number corrections and the
// undo history.
#include <algorithm>
#include <cmath>

#include "KH.h"
#include "cmp/itf/NumberCorrection.h"
#include "cmp/itf/TextZone.h"
#include "plat/text/Utf16Map.h"

namespace {

constexpr const char* kLinkTarget = "_blank";

plat::Value Run(const std::string& text, bool italic, bool bold, bool underline, int align) {
  plat::Value run = plat::Value::NewRecord();
  run.set("T", text);
  run.set("I", italic);
  run.set("B", bold);
  run.set("U", underline);
  run.set("A", align);
  return run;
}

int AlignNumber(plat::TextAlign a) {
  return a == plat::TextAlign::Center ? 1 : a == plat::TextAlign::Right ? 2 : 0;
}

// What reading text data compares: size and colour are not part of a run.
bool SameRun(const plat::CharFormat& a, const plat::CharFormat& b) {
  return a.italic == b.italic && a.bold == b.bold && a.underline == b.underline &&
         a.align == b.align && a.url == b.url;
}

// Line breaks as the field keeps them: "\r\n" and a lone "\r" become "\n".
std::u16string Lines(std::u16string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    // "a\r\n\rb" becomes "a\n\nb": the pair gives one break and the lone "\r" another.
    if (in[i] == u'\r') {
      out += u'\n';
      if (i + 1 < in.size() && in[i + 1] == u'\n') ++i;
    } else {
      out += in[i];
    }
  }
  return out;
}

std::string WithNewlines(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

}  // namespace

// ---- text data ----

std::string TextZone::TextDataToText(const plat::Value& runs) {
  // Anything but a list reads as empty text, and a run without "T" adds nothing.
  std::string out;
  if (!runs.isList()) return out;
  for (const plat::Value& run : runs.list()->items) out += run.get("T").textOr("");
  return out;
}

void TextZone::AddTextData(const plat::Value& runs, const plat::Value& more) {
  if (!runs.isList() || !more.isList()) return;
  const std::vector<plat::Value> items = more.list()->items;  // `more` may be `runs`
  for (const plat::Value& run : items) runs.push(run);
}

void TextZone::AddText(const plat::Value& runs, const std::string& text, double size, bool bold,
                       bool italic, int align, bool underline) {
  // The run is pushed into the caller's own list; a value that is not a list is left untouched.
  if (!runs.isList()) return;
  plat::Value run = Run(text, italic, bold, underline, align);
  // A factor, not a point size: LoadTextData multiplies the zone's base size by it.
  run.set("S", size);
  runs.push(run);
}

void TextZone::AddBreak(const plat::Value& runs) { AddText(runs, "\n"); }

// Turns a list of runs into one UTF-16 text with matching format runs. It writes "SI" and "EI"
// into the runs it reads, so callers with data to protect pass a copy. It raises no callback and
// adds no history point; that is left to the callers.
void TextZone::LoadTextData(const plat::Value& runs) {
  std::u16string text;
  plat::FormatRuns formats;
  const plat::CharFormat base = LoadFormat();
  const size_t room = plat::EditableText::kMaxLength;
  const std::vector<plat::Value> none;
  for (const plat::Value& run : runs.isList() ? runs.list()->items : none) {
    if (!run.isRecord()) continue;
    std::u16string t = Lines(plat::Utf16Map::Decode(run.get("T").textOr("")));
    // A run that does not fit is cut to the room left, at an index passed through Snap. Once the
    // room is used up, later runs get equal "SI" and "EI" and add no format.
    if (text.size() + t.size() > room) {
      t.resize(static_cast<size_t>(plat::Utf16Map::Snap(t, static_cast<int>(room - text.size()))));
    }
    const int start = static_cast<int>(text.size());
    text += t;
    const int end = static_cast<int>(text.size());
    // Start and end of the run in the joined text, in UTF-16 units, the end exclusive: "ab"
    // followed by "cde" gives 0 to 2 and 2 to 5.
    run.set("SI", start);
    run.set("EI", end);
    if (end == start) continue;
    plat::CharFormat f = base;
    f.underline = run.get("U").boolOr(false);
    f.bold = run.get("B").boolOr(false);
    f.italic = run.get("I").boolOr(false);
    const double a = run.get("A").numberOr(0);
    f.align = a == 1 ? plat::TextAlign::Center : a == 2 ? plat::TextAlign::Right
                                                        : plat::TextAlign::Left;
    const double s = run.get("S").numberOr(0);
    // With a base size of 12, an "S" of 1.5 gives 18. A missing, zero, negative or non-finite
    // factor leaves the base size as it is.
    if (std::isfinite(s) && s > 0) f.size = std::clamp(base.size * s, 1.0, kMaxFontSize);
    const std::string url = run.get("URL").textOr("");
    if (!url.empty()) {
      f.url = url;
      f.target = kLinkTarget;
    }
    if (formats.runs().size() >= kMaxLoadedRuns && !(formats.runs().back().format == f)) {
      f = formats.runs().back().format;  // past the bound the last format runs on
    }
    formats.append(end - start, f);
  }
  // In one step: the text is laid out once, with its formats. The zone's own default stays.
  Field->setRichText(text, formats);
}

plat::Value TextZone::GetTextData() const {
  plat::Value out = plat::Value::NewList();
  const plat::EditableText& model = Field->model();
  const std::u16string& text = model.text();
  const auto& runs = model.formats().runs();
  // Joins neighbouring runs that SameRun holds equal. Bold text at 0 to 4 and 4 to 9 in two sizes
  // comes out as one run of nine units.
  for (size_t k = 0; k < runs.size();) {
    const plat::CharFormat& f = runs[k].format;
    const int start = runs[k].start;
    size_t next = k + 1;
    while (next < runs.size() && SameRun(runs[next].format, f)) ++next;
    const int end = runs[next - 1].end;
    // The slice is cut before it is encoded, because the run bounds count UTF-16 units and not
    // UTF-8 bytes.
    plat::Value run = Run(WithNewlines(plat::Utf16Map::Encode(
                              std::u16string_view(text).substr(static_cast<size_t>(start),
                                                               static_cast<size_t>(end - start)))),
                          f.italic, f.bold, f.underline, AlignNumber(f.align));
    run.set("URL", f.url);
    out.push(run);
    k = next;
  }
  return out;
}

// ---- text operations ----

std::string TextZone::GetText() const { return Field->text(); }

// Sets the text from code. OnTextSet comes last, when the marks and the history point are already
// done, because its callback may change the text again or drop the zone.
void TextZone::SetText(const std::string& text) {
  auto keep = weak_from_this().lock();
  ++TextVersion;
  Field->setText(text);
  SpellCheckAll();
  if (HistoryIsActive) AddHistoryPoint();
  OnTextSet.Call();
}

void TextZone::SetTextData(const plat::Value& runs) {
  auto keep = weak_from_this().lock();
  ++TextVersion;
  // The copy takes the "SI" and "EI" marks that loading writes, so the caller's runs do not get
  // them.
  LoadTextData(KH::CopyObject(runs));
  SpellCheckAll();
  if (HistoryIsActive) AddHistoryPoint();
  OnTextSet.Call();
}

// Empties the zone quietly: no spell check, history point or OnTextSet, unlike SetTextData with an
// empty list.
void TextZone::ClearTextData() {
  ++TextVersion;
  LoadTextData(plat::Value::NewList());
}

void TextZone::ReplaceText(int start, int end, const std::string& text) {
  ++TextVersion;
  Field->replaceText(start, end, text);
}

// ---- change handling ----

void TextZone::HandleChange() {
  auto keep = weak_from_this().lock();
  ++TextVersion;
  const int length = Field->length();
  if (length != PrevTxtLen) {
    // Growth by more than two units, such as a paste, has the whole text checked: 10 to 13 does,
    // while 10 to 12 or 10 to 4 is checked around the caret. An unchanged length runs no check.
    if (length - PrevTxtLen > 2) {
      SpellCheckAll();
    } else {
      SpellCheckAround(Field->caretIndex());
    }
    PrevTxtLen = length;
  }
  OnChange.Call(GetText());
  dispatchEvent(OnTextChangeEvent);
}

void TextZone::DispatchOnChange() { HandleChange(); }

// A user's edit: the correction of a number input first, so that the change callback, the event
// and the history point all see the corrected text; then one history point.
void TextZone::OnFieldEdited() {
  auto keep = weak_from_this().lock();
  Correct();
  HandleChange();
  if (HistoryIsActive) AddHistoryPoint();
}

// Decimal input wins over integer limits when both are set. The field is written only when the
// correction differs or one is returned, so text that is already right keeps its caret.
void TextZone::Correct() {
  const std::u16string& text = Field->model().text();
  if (HasDecimalInputStat) {
    if (std::optional<NumberCorrection::Result> c =
            NumberCorrection::Decimal(text, Field->caretIndex())) {
      ++TextVersion;
      Field->setText(plat::Utf16Map::Encode(c->text));
      // Replacing the text does not keep the user's place, so the caret worked out with the
      // correction is set afterwards.
      Field->setCaretIndex(c->caret);
    }
  } else if (IntMin && IntMax) {
    std::u16string digits = NumberCorrection::Digits(text, *IntMin, *IntMax);
    if (digits != text) {
      ++TextVersion;
      Field->setText(plat::Utf16Map::Encode(digits));
    }
  }
}

void TextZone::SetDecimalInput() {
  HasDecimalInputStat = true;
  Restrict("\\-0-9.^ ");
}

// Correct needs both limits, so they are set together.
void TextZone::SetIntergerInput(int64_t min, int64_t max) {
  IntMin = min;
  IntMax = max;
  Restrict("0-9");
}

// ---- undo history ----

void TextZone::AddHistoryPoint() { Hist.Add(GetTextData()); }

// Shows a history point; null means there is no step to take. It calls HandleChange and not
// OnFieldEdited, so that an undo or redo reports the change without adding a point of its own.
void TextZone::LoadPoint(const plat::Value* point) {
  if (!point) return;
  auto keep = weak_from_this().lock();
  LoadTextData(KH::CopyObject(*point));
  // Set before HandleChange, whose spell check may look around the caret.
  Field->setCaretIndex(Field->length());
  HandleChange();
}

void TextZone::Undo() {
  if (HistoryIsActive) LoadPoint(Hist.Undo());
}

void TextZone::Redo() {
  if (HistoryIsActive) LoadPoint(Hist.Redo());
}
