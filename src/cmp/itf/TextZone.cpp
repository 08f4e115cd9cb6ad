// TextZone: construction, layout, measures, formats and looks.
#include "cmp/itf/TextZone.h"

#include <algorithm>
#include <cmath>

#include "KE.h"
#include "cmp/Kit.h"
#include "cmp/sub/Frame.h"
#include "plat/loop/Loop.h"
#include "plat/text/RichLayout.h"
#include "sys/IM.h"

namespace {

constexpr double kGutter = plat::TextField::kGutter;
// The field lies over the text area 2 pixels out on each side, and 8 pixels higher: its gutter,
// and room below the last line for descenders and the caret.
constexpr int kFieldWider = 4;
constexpr int kFieldHigher = 8;
constexpr double kMeasureWidth = 100000;     // "unbounded" for a width measure
constexpr double kTextSizeWidth = 1000000;   // and for the text's own size
constexpr double kMaxMeasure = 1e7;          // a height asked for beyond this is this
constexpr double kHighlightAlpha = 0.15;
constexpr double kLineFrameAlpha = 0.5;
constexpr uint32_t kLinkMark = 0xDCDCDC;
constexpr uint32_t kSpellMark = 0xC80000;
constexpr double kSpellNearAlpha = 0.2;
constexpr double kSpellAlpha = 0.4;
constexpr double kBoundsAlpha = 0.1;
constexpr double kTextBoundsAlpha = 0.2;

int32_t Lns() { return kit::Cut(KE::DAT.get("LNS").numberOr(0)); }

plat::TextAlign AlignOf(int align) {
  return align == 1 ? plat::TextAlign::Center : align == 2 ? plat::TextAlign::Right
                                                            : plat::TextAlign::Left;
}

}  // namespace

// Children are added from back to front, the field last, so that the marks lie behind the text.
// TextColor has to be known before LoadFormat builds the default format from it; with an empty
// prefix or an unknown theme it is 0, black.
TextZone::TextZone(std::string theme, bool hasframe) : Theme(std::move(theme)) {
  name = "TextZone";
  const IM::ThemeItem* dis = Theme.empty() ? nullptr : kit::Theme().GetTheme(Theme + "Dis");
  TextColor = dis ? dis->color : 0;
  Fra = std::make_shared<Frame>(kit::ThemeKey(Theme, "Sup"));
  Fra->setVisible(hasframe);
  addChild(Fra);
  for (plat::NodeRef* layer : {&InputFrame, &Underlay, &Links, &SpellCheck}) {
    *layer = plat::Node::Create();
    (*layer)->setPointerEnabled(false);
    addChild(*layer);
  }
  InputFrame->name = "InputFrame";
  Underlay->name = "Underlay";
  Links->name = "Links";
  SpellCheck->name = "SpellCheck";
  Field = plat::TextField::Create();
  Field->setKind(plat::TextField::Kind::Display);
  Field->setSelectable(false);
  Field->setWheelScrolls(false);
  Field->setWordWrap(true);
  Field->setUndoKeys(false);  // the zone keeps the history
  Field->setDefaultFormat(LoadFormat());
  Field->setPosition(-kGutter, -kGutter);
  addChild(Field);
  Listen();
}

TextZone::~TextZone() {
  for (plat::ListenerId id : FieldListeners) Field->removeListener(id);
  // The stored loop is compared with the current KE::LOOP before it is used: if the loop was
  // replaced, the old pointer may be dangling and is left alone.
  if (GlobalInputTimer && TimerLoop && KE::LOOP == TimerLoop) TimerLoop->cancel(GlobalInputTimer);
}

std::shared_ptr<TextZone> TextZone::Create(const plat::NodeRef& parent, std::string theme,
                                           bool hasframe) {
  auto zone = std::make_shared<TextZone>(std::move(theme), hasframe);
  if (parent) parent->addChild(zone);
  return zone;
}

plat::CharFormat TextZone::LoadFormat() const {
  const TextFormat t = kit::Theme().GetDefaultTextFormat();
  plat::CharFormat f;
  f.family = t.font;
  // A size that is zero, negative or not finite becomes 12, and 900 is capped to 512.
  f.size = std::isfinite(t.size) && t.size > 0 ? std::min(t.size, kMaxFontSize) : 12;
  f.color = TextColor;
  f.bold = t.bold;
  f.italic = t.italic;
  f.underline = t.underline;
  f.leading = std::isfinite(t.leading) ? std::max(0.0, t.leading) : 0;
  f.align = t.align == TextFormat::Align::Center  ? plat::TextAlign::Center
            : t.align == TextFormat::Align::Right ? plat::TextAlign::Right
                                                  : plat::TextAlign::Left;
  return f;
}

// ---- layout ----

void TextZone::Scale(double w, double h) {
  // The order matters. UpdateTextfield puts the field back over the whole text area, which
  // CenterTextfield then shrinks; the marks read the field's position and so follow both.
  // DrawBounds adds to the pen that DrawUnderlay clears, so it has to come after it.
  KeepSize(w, h);
  const int32_t width = std::max(0, CW), height = std::max(0, CH);
  Fra->Scale(width, height);
  const double iof = kit::IOF();
  UpdateTextfield(iof, iof, width - 2 * iof, height - 2 * iof);
  DrawUnderlay();
  if (IsValign) CenterTextfield();
  DrawInputFrame();
  DrawSpellMarks();
  DrawLinkMarks();
  DrawBounds();
}

void TextZone::UpdateTextfield(double x, double y, double w, double h) {
  // The text starts one gutter inside the field, so the field is moved out by a gutter to bring
  // the text to x, y. A width of 100 gives a field of 104, a height of 50 one of 58; negative
  // results become 0.
  Field->setPosition(kit::Cut(x) - kGutter, kit::Cut(y) - kGutter);
  Field->setSize(std::max(0, kit::Cut(w) + kFieldWider), std::max(0, kit::Cut(h) + kFieldHigher));
}

void TextZone::CenterTextfield() {
  // Text taller than the box counts only as high as the box inside its gutters. With CH 50, an
  // inset of 5, a gutter of 2 and text 20 high, the field goes to 5 + 20 - 10 - 2 = 13 and is 24
  // high, which leaves 15 pixels above and below the text.
  const double th = std::min(TextHeight(), Field->boxHeight() - 2 * kGutter);
  const double iof = kit::IOF();
  Field->setY(kit::Cut(iof + (CH - 2 * iof) / 2 - th / 2 - kGutter));
  Field->setSize(Field->boxWidth(), std::max(0, kit::Cut(th + 2 * kGutter)));
}

void TextZone::DrawUnderlay() {
  plat::Pen& pen = Underlay->pen();
  pen.clear();
  const double iof = kit::IOF();
  const double x = kit::Cut(iof), y = kit::Cut(iof);
  const double w = std::max(0, kit::Cut(std::max(0, CW) - 2 * iof));
  const double h = std::max(0, kit::Cut(std::max(0, CH) - 2 * iof));
  if (IsHighlighted) {
    pen.fill(TextColor, kHighlightAlpha);
    pen.rect(x, y, w, h);
    pen.endFill();
  }
  if (IsFramed) {
    const int32_t lns = Lns();
    pen.lineStyle(lns, TextColor, kLineFrameAlpha);
    pen.rect(x, y, std::max(0.0, w - lns), std::max(0.0, h - lns));
    pen.noLine();
  }
}

void TextZone::DrawInputFrame() {
  plat::Pen& pen = InputFrame->pen();
  pen.clear();
  // The pen is cleared first, so a zone that is no longer an input loses its frame here.
  if (!IsInput()) return;
  const IM::ThemeItem* item = kit::Theme().GetTheme("InpFra");
  if (!item) return;
  const double iof = kit::IOF();
  const int32_t o = kit::Cut(iof / 2);
  const int32_t w = kit::Cut(std::max(0, CW) - iof), h = kit::Cut(std::max(0, CH) - iof);
  if (w <= 0 || h <= 0) return;
  pen.fill(item->color, item->alpha);
  pen.rect(o, o, w, h);
  pen.endFill();
}

// Each character with a link that lies wholly inside the field gets a grey box behind it. The
// characters of a link on one line share one box: its first and last character give it, and only
// a line whose ends do not fit the field is looked at character by character.
void TextZone::DrawLinkMarks() {
  plat::Pen& pen = Links->pen();
  pen.clear();
  const double fw = Field->boxWidth(), fh = Field->boxHeight();
  const double fx = Field->x(), fy = Field->y();
  const auto inside = [&](const std::optional<plat::Rect>& r) {
    return r && r->right() < fw && r->bottom() < fh;
  };
  const auto box = [&](const plat::Rect& r) {
    pen.fill(kLinkMark, 1);
    pen.rect(fx + r.x, fy + r.y, r.w, r.h);
    pen.endFill();
  };
  const auto eachCharacter = [&](int from, int to) {
    std::optional<plat::Rect> span;
    // Neighbours on one line with less than half a pixel between them grow one span; a character
    // that lies outside, starts a new line or leaves a gap closes it. Characters at 0 to 8 and 8
    // to 15 give one box from 0 to 15.
    for (int i = from; i < to; ++i) {
      std::optional<plat::Rect> r = Field->charBounds(i);
      if (!inside(r)) {
        if (span) box(*span);
        span.reset();
      } else if (span && span->y == r->y && span->h == r->h && std::fabs(span->right() - r->x) < 0.5) {
        span->w = r->right() - span->x;
      } else {
        if (span) box(*span);
        span = r;
      }
    }
    if (span) box(*span);
  };
  const std::u16string& text = Field->model().text();
  for (const plat::FormatRuns::Run& run : Field->model().formats().runs()) {
    if (run.format.url.empty()) continue;
    for (int i = run.start; i < run.end;) {
      const plat::TextLine line = Field->lineMetrics(Field->lineOfChar(i));
      // Lies at least one character on, so the loop advances even when the line's end is not
      // beyond i.
      const int stop = std::min(run.end, std::max(line.end, i + 1));
      int last = stop - 1;
      while (last > i && text[static_cast<size_t>(last)] == u'\n') --last;
      const std::optional<plat::Rect> a = Field->charBounds(i), b = Field->charBounds(last);
      // The two end characters stand for the whole stretch only when they share top and height and
      // run left to right; otherwise each character is asked.
      if (inside(a) && inside(b) && a->y == b->y && a->h == b->h && b->right() >= a->x) {
        box({a->x, a->y, b->right() - a->x, a->h});
      } else {
        eachCharacter(i, stop);
      }
      i = stop;
    }
  }
}

void TextZone::DrawSpellMarks() {
  plat::Pen& pen = SpellCheck->pen();
  pen.clear();
  if (!SpellCheckOn || Spell.Words().empty()) return;
  const double m = kit::Cut(kit::ITS() / 15.0);
  const double fx = Field->x(), fy = Field->y();
  // Find also drops listed words that no longer occur, so drawing trims the list. Its positions
  // refer to the text of the last spell check, and a mark whose end characters have no bounds is
  // skipped.
  for (const SpellMarks::Mark& mark : Spell.Find(Field->caretIndex())) {
    std::optional<plat::Rect> first = Field->charBounds(mark.start);
    std::optional<plat::Rect> last = Field->charBounds(mark.end - 1);
    if (!first || !last) continue;
    pen.fill(kSpellMark, mark.nearCaret ? kSpellNearAlpha : kSpellAlpha);
    // The bar is m high and ends at the bottom of the first character: ITS 30 gives 2 pixels. If
    // the last character ends left of the first, as when a word is broken over two lines, the
    // width is 0 rather than negative.
    pen.rect(fx + first->x, fy + first->bottom() - m, std::max(0.0, last->right() - first->x), m);
    pen.endFill();
  }
}

void TextZone::DrawBounds() {
  if (!kit::DrawBounds()) return;
  plat::Pen& pen = Underlay->pen();
  const double iof = kit::IOF();
  const double w = std::max(0, CW), h = std::max(0, CH);
  const double tw = std::max(0.0, w - 2 * iof), th = std::max(0.0, h - 2 * iof);
  pen.lineStyle(1, 0, 1);
  pen.fill(0, kBoundsAlpha);
  pen.rect(0.5, 0.5, std::max(0.0, w - 1), std::max(0.0, h - 1));
  pen.endFill();
  pen.fill(0, kTextBoundsAlpha);
  pen.rect(kit::Cut(iof) + 0.5, kit::Cut(iof) + 0.5, std::max(0.0, tw - 1), std::max(0.0, th - 1));
  pen.endFill();
  pen.noLine();
}

// ---- measures ----

// The text's height: every line with its leading, but a single line without it.
double TextZone::TextHeightOf(const plat::LayoutSize& s) const {
  // An empty text has no first character to take the leading from.
  if (Field->length() == 0) return 0;
  const double leading = s.lines == 1 ? Field->formatAt(0).leading : 0;
  return std::max(0.0, s.height - leading);
}

double TextZone::TextHeight() const {
  return TextHeightOf({Field->textWidth(), Field->textHeight(), Field->numLines()});
}

int32_t TextZone::GetHeightFor(double w, double min, bool usebuffer) {
  // A kept 0 counts as no answer and is measured again. Since min is not in the key, a call with
  // another min at the same width and text version can get the earlier height; passing usebuffer
  // as false forces a new measure.
  if (usebuffer) {
    if (std::optional<int32_t> kept = HeightBuf.Find(w, TextVersion); kept && *kept != 0) {
      return *kept;
    }
  }
  const double iof = kit::IOF();
  const int32_t its = kit::ITS();
  // Owners mostly measure at the width they lay out at: there the field's own layout answers.
  const double text = TextHeightOf(Field->measureFor(w - 2 * iof + kFieldWider));
  // A min that is not finite counts as 0. The cap comes before the cut, so the number still fits
  // int32_t after the factor 6 below.
  const double h = std::min(kMaxMeasure, std::max(std::isfinite(min) ? min : 0,
                                                  text + 2 * iof + 2 * kGutter));
  int32_t out = kit::Cut(h);
  if (its > 0) {
    // Whole multiples of the exact ITS / 6, cut to pixels: six steps are one row, so rows of
    // text land on the row grid even when ITS is not divisible by 6.
    const int64_t steps = kit::Cut(h * 6 / its);
    // With ITS 32 a height of 75 is 14 steps, so 14 * 32 / 6 = 74; a height of 10 is 1 step, 5
    // pixels, and is raised to one row of 32. Dividing before multiplying would make six steps 30
    // instead of 32.
    out = std::max<int32_t>(its, static_cast<int32_t>(steps * its / 6));
  }
  HeightBuf.Keep(w, TextVersion, out);
  return out;
}

int32_t TextZone::GetWidthFor(double h, bool usebuffer) {
  if (usebuffer) {
    if (std::optional<int32_t> kept = WidthBuf.Find(h, TextVersion); kept && *kept != 0) {
      return *kept;
    }
  }
  // At this width lines end almost only at the text's own breaks, so the result is the width of
  // its longest line.
  const double text = Field->measureFor(kMeasureWidth).width + 2 * kGutter;
  const int32_t out = kit::Cut(text + 2 * kit::IOF() + 2 * kGutter);
  WidthBuf.Keep(h, TextVersion, out);
  return out;
}

TextZone::TextSize TextZone::GetTextSize() const {
  const plat::LayoutSize s = Field->measureFor(kTextSizeWidth);
  return {s.width + 2 * kGutter, TextHeightOf(s)};
}

plat::TextLine TextZone::GetLineMetrics() const { return Field->lineMetrics(0); }

int32_t TextZone::GetLineHeight() const { return kit::Cut(Field->lineMetrics(0).height()); }

// ---- formats: on every character's own format, or on the default of an empty field ----

void TextZone::ChangeFormat(const plat::FormatChange& change) {
  // With text in the field its characters change and the default format is not set. A change
  // carries just the property its setter filled in, so SetBold on text in two colours keeps both.
  // Nothing here raises TextVersion itself.
  if (Field->length() > 0) {
    Field->changeFormat(0, Field->length(), change);
    return;
  }
  plat::CharFormat f = Field->defaultFormat();
  change.applyTo(f);
  Field->setDefaultFormat(f);
}

void TextZone::SetFont(const std::string& font, bool /*embed: every font here is embedded*/) {
  plat::FormatChange c;
  c.family = font;
  ChangeFormat(c);
}

void TextZone::SetBold(bool stat) {
  plat::FormatChange c;
  c.bold = stat;
  ChangeFormat(c);
}

void TextZone::SetItalic(bool stat) {
  plat::FormatChange c;
  c.italic = stat;
  ChangeFormat(c);
}

void TextZone::SetUnderline(bool stat) {
  plat::FormatChange c;
  c.underline = stat;
  ChangeFormat(c);
}

void TextZone::SetColor(uint32_t color) {
  plat::FormatChange c;
  // Bits above the lower 24 are dropped: 0xFF112233 becomes 0x112233.
  c.color = color & 0xFFFFFF;
  ChangeFormat(c);
}

void TextZone::SetSize(double size) {
  if (!std::isfinite(size) || size <= 0) return;
  plat::FormatChange c;
  c.size = std::min(size, kMaxFontSize);
  ChangeFormat(c);
}

void TextZone::SetAlignment(int align) {
  // Checked here because AlignOf turns every number but 1 and 2 into left, so 7 would otherwise
  // align left.
  if (align < 0 || align > 2) return;
  plat::FormatChange c;
  c.align = AlignOf(align);
  ChangeFormat(c);
}

// ---- looks ----

void TextZone::SetHighlight(bool stat) {
  // Set before Update, as DrawUnderlay reads the flag during that layout.
  IsHighlighted = stat;
  Update();
}

void TextZone::SetFrame(bool stat) {
  IsFramed = stat;
  Update();
}

void TextZone::Unselect(bool stat) {
  Fra->SetTheme(stat ? kit::ThemeKey(Theme, "Sup") : kit::ThemeKey(Theme, "Sup", "Hig"));
}
