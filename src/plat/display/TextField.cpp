/*
 * Shows the field's text: keeps the box and the scroll, lays the text out on demand and paints it.
 * Whatever alters the look passes through changed(), which drops the cached picture, while the
 * layout is renewed lazily by ensureLayout() when a measure, a scroll or a paint next needs it.
 * The scroll is a first line plus a sideways pixel offset, and layout positions become field
 * positions by adding the gutter and subtracting that scroll. Edits by the user end in
 * userEdited(), which also follows the caret and tells listeners.
 */
#include "plat/display/TextField.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "plat/display/WholePixel.h"
#include "plat/text/Utf16Map.h"

namespace plat {
namespace {

constexpr uint32_t kSelectionColor = 0x3390FF;
constexpr double kMaxBox = RichLayout::kMaxWidth;

// The finite test has to come first: std::clamp would hand NaN back, and a NaN size never equals
// the stored one. Infinity becomes 0, not the maximum.
double SafeBox(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, kMaxBox) : 0; }

// Splits 0xRRGGBB into Cairo's 0 to 1 channels: 0x3390FF gives 0.2, about 0.565 and 1.
void SetColor(cairo_t* cr, uint32_t rgb, double alpha = 1) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                        (rgb & 0xFF) / 255.0, alpha);
}

}  // namespace

// --- box and settings ---

void TextField::setSize(double width, double height) {
  width = SafeBox(width);
  height = SafeBox(height);
  if (width == boxW_ && height == boxH_) return;
  boxW_ = width;
  boxH_ = height;
  // Runs after the new size is stored, because the scroll limits are worked out from boxW_ and
  // boxH_.
  clampScroll();
  changed();
}

void TextField::setBackground(std::optional<uint32_t> rgb) {
  // The mask drops a leading alpha byte, so 0xFF112233 is kept as 0x112233. An empty optional
  // paints nothing, which differs from black.
  background_ = rgb ? std::optional<uint32_t>(*rgb & 0xFFFFFF) : std::nullopt;
  changed();
}

void TextField::setBorder(std::optional<uint32_t> rgb) {
  border_ = rgb ? std::optional<uint32_t>(*rgb & 0xFFFFFF) : std::nullopt;
  changed();
}

void TextField::setKind(Kind kind) {
  if (kind == kind_) return;
  bool wasFocused = focused_;
  // Must come before kind_ changes: loseFocus() reads kind_ to decide whether to stop SDL's text
  // input, which would stay on if an input were already marked Display. The field is left without
  // focus.
  if (wasFocused) blur();
  kind_ = kind;
  changed();
}

void TextField::setSelectable(bool on) {
  selectable_ = on;
  // The selection collapses onto the caret. An input keeps its selection, as its pointer and key
  // handling does not depend on selectable_.
  if (!on && kind_ == Kind::Display) setSelection(caretIndex(), caretIndex());
}

void TextField::setMultiline(bool on) { model_.setMultiline(on); }

void TextField::setWordWrap(bool on) {
  if (on == wrap_) return;
  wrap_ = on;
  changed();
}

void TextField::setPassword(bool on) {
  model_.setPassword(on);
  changed();
}

// --- text ---

void TextField::setText(std::string_view utf8) {
  model_.setText(utf8);
  clampScroll();
  changed();
}

void TextField::setRichText(std::u16string_view text, const FormatRuns& formats) {
  model_.setText(text, formats);
  clampScroll();
  changed();
}

void TextField::replaceText(int start, int end, std::string_view utf8,
                            const std::optional<CharFormat>& format) {
  model_.replace(start, end, utf8, format);
  clampScroll();
  changed();
}

void TextField::setDefaultFormat(const CharFormat& f) {
  const uint64_t before = model_.version();
  model_.setDefaultFormat(f);
  // An unmoved version means the model saw no change, so the cached picture can stay.
  if (model_.version() != before) changed();
}

void TextField::setFormat(int start, int end, const CharFormat& f) {
  model_.setFormat(start, end, f);
  changed();
}

void TextField::changeFormat(int start, int end, const FormatChange& c) {
  model_.changeFormat(start, end, c);
  changed();
}

// Counts as a user edit even when the program calls it: success dispatches Changed, while a failed
// undo alters and announces nothing.
bool TextField::undo() {
  if (!model_.undo()) return false;
  userEdited();
  return true;
}

bool TextField::redo() {
  if (!model_.redo()) return false;
  userEdited();
  return true;
}

void TextField::changed() {
  // The layout needs no reset here, since ensureLayout() notices a new text version, width or wrap
  // by itself.
  picture_.reset();
  markDirty();
}

// The order matters: the caret is scrolled into view first, the input method's rectangle is then
// taken from its final place, and listeners run last, when the field is consistent.
void TextField::userEdited() {
  changed();
  keepCaretVisible();
  updateInputRect();
  dispatchEvent(changedEvent_);
}

void TextField::caretMoved() {
  changed();
  keepCaretVisible();
  updateInputRect();
}

// --- layout and measures ---

double TextField::layoutWidth() const { return std::max(0.0, boxW_ - 2 * kGutter); }

// The layout is keyed by text version, width and wrap. laidWidth_ starts at -1, which
// layoutWidth() cannot return, so the first call lays out.
void TextField::ensureLayout() const {
  const double width = layoutWidth();
  if (laidVersion_ == model_.version() && laidWidth_ == width && laidWrap_ == wrap_) return;
  layout_.update(model_.displayText(), model_.formats(), model_.defaultFormat(), width, wrap_,
                 model_.version());
  laidVersion_ = model_.version();
  laidWidth_ = width;
  laidWrap_ = wrap_;
}

double TextField::textWidth() const {
  ensureLayout();
  return layout_.size().width;
}

double TextField::textHeight() const {
  ensureLayout();
  return layout_.size().height;
}

int TextField::numLines() const {
  ensureLayout();
  return layout_.lineCount();
}

TextLine TextField::lineMetrics(int line) const {
  ensureLayout();
  TextLine l = layout_.line(line);
  l.x += kGutter;
  l.top += kGutter;
  return l;
}

int TextField::lineOfChar(int index) const {
  ensureLayout();
  return layout_.lineAt(model_.snap(index));
}

std::optional<Rect> TextField::charBounds(int index) const {
  ensureLayout();
  std::optional<Rect> r = layout_.charRect(index);
  if (!r) return r;
  // From layout to field pixels: with scrollX_ 30, a character at layout x 50 is at 50 + 2 - 30 =
  // 22.
  r->x += kGutter - scrollX_;
  r->y += kGutter - scrollTop();
  return r;
}

int TextField::caretIndexAt(double x, double y) const {
  ensureLayout();
  // The inverse of the shift in charBounds(): field x 22 with scrollX_ 30 asks the layout about 22
  // - 2 + 30 = 50.
  return layout_.indexAt(x - kGutter + scrollX_, y - kGutter + scrollTop());
}

LayoutSize TextField::measureFor(double boxWidth) const {
  // Same formula as layoutWidth(), so the box's own width compares exactly equal below.
  const double width = std::max(0.0, SafeBox(boxWidth) - 2 * kGutter);
  // The field's own layout is wanted anyway: laid out now, it answers the measure too.
  if (width == layoutWidth()) ensureLayout();
  return layout_.measure(model_.version(), model_.displayText(), model_.formats(),
                         model_.defaultFormat(), width, wrap_);
}

Rect TextField::caretBounds() const {
  ensureLayout();
  Rect r = layout_.caretRect(model_.caret());
  r.x += kGutter - scrollX_;
  r.y += kGutter - scrollTop();
  return r;
}

void TextField::setSelection(int anchor, int caret) {
  int a = model_.anchor(), c = model_.caret();
  model_.select(anchor, caret);
  // Compared after the model has taken the values, so an unchanged selection keeps the picture.
  // Unlike caretMoved(), this does not scroll to the caret.
  if (a != model_.anchor() || c != model_.caret()) changed();
}

// --- scrolling ---

double TextField::scrollTop() const {
  ensureLayout();
  return layout_.line(scrollLine_).top;
}

int TextField::maxScrollLine() const {
  ensureLayout();
  const double room = boxH_ - 2 * kGutter;
  const double bottom = layout_.size().height;
  int n = layout_.lineCount() - 1;
  while (n > 0 && bottom - layout_.line(n - 1).top <= room) --n;
  return std::max(0, n);
}

double TextField::maxScrollX() const {
  ensureLayout();
  if (wrap_) return 0;
  double right = 0;
  for (const TextLine& l : layout_.lines()) right = std::max(right, l.x + l.width);
  return std::max(0.0, right - (boxW_ - 2 * kGutter));
}

// The one place that writes the scroll. Values are limited first, so a request beyond the end that
// changes nothing neither repaints nor dispatches Scrolled.
void TextField::setScroll(int line, double x) {
  line = std::clamp(line, 0, maxScrollLine());
  x = std::isfinite(x) ? std::clamp(x, 0.0, maxScrollX()) : 0;
  if (line == scrollLine_ && x == scrollX_) return;
  scrollLine_ = line;
  scrollX_ = x;
  changed();
  dispatchEvent(scrolledEvent_);
}

// The start is within any text and box: only a scrolled field must lay its text out to learn
// whether its scroll still fits. Laying out here would be wasted on a field whose owner sets its
// text and then its size, which is how every zone is made.
void TextField::clampScroll() {
  if (scrollLine_ != 0 || scrollX_ != 0) setScroll(scrollLine_, scrollX_);
}

void TextField::setScrollLine(int line) { setScroll(line, scrollX_); }

void TextField::setScrollX(double x) { setScroll(scrollLine_, x); }

void TextField::keepCaretVisible() {
  ensureLayout();
  const int caret = model_.caret();
  const int n = layout_.lineAt(caret);
  // A caret above the first shown line pulls the scroll up to it. This also brings a scroll left
  // past the end by a deletion back to an existing line.
  int line = std::min(scrollLine_, n);
  const double room = boxH_ - 2 * kGutter;
  const TextLine& at = layout_.line(n);
  while (line < n && at.top + at.ascent + at.descent - layout_.line(line).top > room) ++line;
  double x = scrollX_;
  const double cx = layout_.caretRect(caret).x, roomX = boxW_ - 2 * kGutter;
  if (cx < x) x = cx;
  // Leaves one pixel for the caret: at cx 250 with 100 pixels of room it asks for 151, which
  // setScroll() then limits to maxScrollX().
  if (cx > x + roomX - 1) x = cx - roomX + 1;
  setScroll(line, x);
}

// --- drawing ---

void TextField::paintText(cairo_t* cr) const {
  if (background_) {
    SetColor(cr, *background_);
    cairo_rectangle(cr, 0, 0, boxW_, boxH_);
    cairo_fill(cr);
  }
  if (border_) {
    SetColor(cr, *border_);
    cairo_set_line_width(cr, 1);
    // A 1-pixel stroke is centred on its path, so the half-pixel inset makes it cover whole
    // pixels; in a box 100 wide it runs from 0.5 to 99.5.
    cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, boxW_ - 1), std::max(0.0, boxH_ - 1));
    cairo_stroke(cr);
  }
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, boxW_, boxH_);
  cairo_clip(cr);
  const double top = scrollTop();
  // From here on drawing is in layout pixels, while the clip set before stays on the box.
  cairo_translate(cr, kGutter - scrollX_, kGutter - top);
  // The highlight depends on the focus, which is why gaining and losing it both call changed().
  if (focused_ && model_.hasSelection()) {
    SetColor(cr, kSelectionColor, 0.35);
    for (const Rect& r : layout_.selectionRects(model_.selectionStart(), model_.selectionEnd())) {
      cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    }
    // One fill for all rectangles, so that overlapping ones do not add up their alpha.
    cairo_fill(cr);
  }
  SetColor(cr, model_.defaultFormat().color);
  layout_.draw(cr, top, top + boxH_);
  cairo_restore(cr);
}

void TextField::paintCaret(cairo_t* cr) const {
  if (!focused_ || kind_ != Kind::Input) return;
  Rect c = caretBounds();
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, boxW_, boxH_);
  cairo_clip(cr);
  const CharFormat& f = model_.formatAt(model_.caret() > 0 ? model_.caret() - 1 : 0);
  if (!composition_.empty()) {
    // The input method's unfinished text, over the text at the caret, underlined.
    CharFormat shown = f;
    shown.underline = true;
    FormatRuns runs;
    runs.reset(static_cast<int>(composition_.size()), shown);
    compositionLayout_.update(composition_, runs, shown, 0, false);
    LayoutSize s = compositionLayout_.size();
    // Hides the text beneath the composition, in white if the field has no background. The model
    // itself is untouched until the text is committed.
    SetColor(cr, background_.value_or(0xFFFFFF));
    cairo_rectangle(cr, c.x, c.y, s.width + 1, c.h);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    compositionLayout_.draw(cr, 0, c.h + 1);
    cairo_restore(cr);
    c.x += s.width;
  }
  SetColor(cr, f.color);
  // Rounded down so that the 1-pixel caret does not straddle two columns: 12.7 is drawn at 12.
  cairo_rectangle(cr, std::floor(c.x), c.y, 1, c.h);
  cairo_fill(cr);
  cairo_restore(cr);
}

void TextField::paintContent(cairo_t* cr) const {
  ensureLayout();
  double dx = 0, dy = 0;
  const int w = static_cast<int>(std::ceil(boxW_)), h = static_cast<int>(std::ceil(boxH_));
  // Multiplied as doubles because the product of two large ints could overflow. Larger boxes, or
  // placements off whole pixels, are painted directly each time.
  if (w > 0 && h > 0 && w * static_cast<double>(h) <= 4096.0 * 4096.0 &&
      WholePixelPlacement(cr, &dx, &dy)) {
    if (!picture_) {
      cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_t* pc = cairo_create(s);
      paintText(pc);
      cairo_destroy(pc);
      // The shared pointer owns the surface and its deleter destroys it, so resetting picture_ in
      // changed() frees it.
      picture_ = std::shared_ptr<void>(s, [](void* p) {
        cairo_surface_destroy(static_cast<cairo_surface_t*>(p));
      });
    }
    cairo_save(cr);
    // With the transform removed, dx and dy count device pixels and the picture is copied one to
    // one, without resampling.
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(picture_.get()), dx, dy);
    cairo_paint(cr);
    cairo_restore(cr);
  } else {
    paintText(cr);
  }
  paintCaret(cr);
}

}  // namespace plat
