#include "plat/text/RichLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "plat/text/Fonts.h"
#include "plat/text/Utf16Map.h"

namespace plat {
namespace {

constexpr double kScale = PANGO_SCALE;

struct LayoutDeleter {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};

double SafeSize(double size) { return size > 0 && size < 10000 ? size : 1; }

// Pango keeps a paragraph's unwrapped width in 32-bit units of 1/1024 pixel and stops wrapping
// when it overflows: a longer paragraph is laid out in pieces (each starting a new line) short
// enough that even glyphs two em wide cannot reach that.
int PieceLength(const FormatRuns& formats, int start, int end) {
  double size = 1;
  for (size_t k = formats.runIndex(start); k < formats.runs().size(); ++k) {
    if (formats.runs()[k].start >= end) break;
    size = std::max(size, SafeSize(formats.runs()[k].format.size));
  }
  return std::clamp(static_cast<int>(500000 / size), 64, 16384);
}
double SafeLeading(double leading) { return std::isfinite(leading) ? std::clamp(leading, 0.0, 1000.0) : 0; }

int Units(double px) { return static_cast<int>(std::lround(px * kScale)); }

// What the layout of a paragraph depends on, as text: equal keys give equal layouts.
void AppendFormatKey(std::string& key, const CharFormat& f) {
  key += f.family;
  key += '\x1f';
  key += std::to_string(SafeSize(f.size));
  key += ',';
  key += std::to_string(f.color);
  key += static_cast<char>('0' + (f.bold ? 1 : 0) + (f.italic ? 2 : 0) + (f.underline ? 4 : 0));
  key += static_cast<char>('0' + static_cast<int>(f.align));
  key += std::to_string(SafeLeading(f.leading));
  key += '\x1e';
}

// The attributes of the runs in [start, end) (code units), each property in as few attributes
// as its changes need: runs that differ in one property share the others'. Pango applies every
// underline and colour attribute to every piece of shaped text, so their number multiplies the
// cost of a layout: a run of a new weight then costs one attribute, not six.
void AddRunAttributes(PangoAttrList* list, const FormatRuns& formats, int start, int end,
                      const Utf16Map& map) {
  const std::vector<FormatRuns::Run>& runs = formats.runs();
  const size_t first = formats.runIndex(start);
  std::vector<PangoAttribute*> made;
  // `same` says whether two formats give one attribute; `make` makes it (or none is needed).
  const auto spans = [&](auto same, auto make) {
    const CharFormat* open = nullptr;
    int from = 0, to = 0;
    const auto close = [&] {
      if (!open) return;
      if (PangoAttribute* a = make(*open)) {
        a->start_index = static_cast<unsigned>(map.byteOf(from));
        a->end_index = static_cast<unsigned>(map.byteOf(to));
        made.push_back(a);
      }
    };
    for (size_t k = first; k < runs.size() && runs[k].start < end; ++k) {
      const int s = std::max(runs[k].start, start) - start, e = std::min(runs[k].end, end) - start;
      if (open && same(*open, runs[k].format)) {
        to = e;
        continue;
      }
      close();
      open = &runs[k].format;
      from = s;
      to = e;
    }
    close();
  };
  spans([](const CharFormat& a, const CharFormat& b) { return a.family == b.family; },
        [](const CharFormat& f) {
          return pango_attr_family_new(f.family.empty() ? "verdana" : f.family.c_str());
        });
  spans([](const CharFormat& a, const CharFormat& b) {
          return Units(SafeSize(a.size)) == Units(SafeSize(b.size));
        },
        [](const CharFormat& f) { return pango_attr_size_new_absolute(Units(SafeSize(f.size))); });
  spans([](const CharFormat& a, const CharFormat& b) { return a.bold == b.bold; },
        [](const CharFormat& f) {
          return pango_attr_weight_new(f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        });
  spans([](const CharFormat& a, const CharFormat& b) { return a.italic == b.italic; },
        [](const CharFormat& f) {
          return pango_attr_style_new(f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        });
  spans([](const CharFormat& a, const CharFormat& b) { return a.underline == b.underline; },
        [](const CharFormat& f) {  // no underline is Pango's own default
          return f.underline ? pango_attr_underline_new(PANGO_UNDERLINE_SINGLE) : nullptr;
        });
  spans([](const CharFormat& a, const CharFormat& b) { return a.color == b.color; },
        [](const CharFormat& f) {
          return pango_attr_foreground_new(static_cast<guint16>(((f.color >> 16) & 0xFF) * 257),
                                           static_cast<guint16>(((f.color >> 8) & 0xFF) * 257),
                                           static_cast<guint16>((f.color & 0xFF) * 257));
        });
  // In order of their starts, so that each goes at the end of the list.
  std::stable_sort(made.begin(), made.end(), [](const PangoAttribute* a, const PangoAttribute* b) {
    return a->start_index < b->start_index;
  });
  for (PangoAttribute* a : made) pango_attr_list_insert(list, a);
}

// Pango takes time growing with the square of a word's length to break it across lines: a
// paragraph with a very long word (a hostile one, or a long address) is broken between any
// characters instead, which costs the same for every length.
bool HasLongWord(std::u16string_view text) {
  constexpr int kLongWord = 200;
  int run = 0;
  for (char16_t c : text) {
    run = (c == u' ' || c == u'\t' || c == 0x3000 || c == 0x200B) ? 0 : run + 1;
    if (run > kLongWord) return true;
  }
  return false;
}

}  // namespace

struct RichLayout::Paragraph {
  std::string key;
  int start = 0, end = 0;  // code units; `end` is before the line break
  Utf16Map map;
  std::unique_ptr<PangoLayout, LayoutDeleter> layout;
  double shift = 0;  // added to Pango's x (alignment of unwrapped text)
  double top = 0;
  double height = 0;
  double leading = 0;
  int firstLine = 0;
  // A chunk of a long paragraph: it shows its first `owned` lines (its text to `end`); its
  // layout holds more. `sig` finds it again, `key` says whether it still fits.
  int owned = -1;  // -1: every line (a whole paragraph)
  std::string sig;
  int ownedLen = 0, lookLen = 0;
  bool toEnd = false;
};

// One context per thread for every rich layout on it (making one costs more than laying out a
// short text). Glyphs keep their unhinted, unrounded places: boxes and widths then follow the
// font's own advances, the same at every position.
static PangoContext* ThreadContext() {
  struct Holder {
    PangoContext* ctx = nullptr;
    ~Holder() {
      if (ctx) g_object_unref(ctx);
    }
  };
  thread_local Holder holder;
  if (!holder.ctx) {
    holder.ctx = Fonts::NewContext();
    pango_context_set_round_glyph_positions(holder.ctx, FALSE);
  }
  return holder.ctx;
}

struct RichLayout::Reuse {
  std::unordered_multimap<std::string, size_t> whole;   // by key
  std::unordered_multimap<std::string, size_t> chunks;  // by sig
};

RichLayout::RichLayout() : context_(static_cast<PangoContext*>(g_object_ref(ThreadContext()))) {}

RichLayout::~RichLayout() {
  paragraphs_.clear();
  g_object_unref(context_);
}

std::unique_ptr<RichLayout::Paragraph> RichLayout::makeParagraph(
    std::string key, int start, int end, std::u16string_view text, const FormatRuns& formats,
    const CharFormat& base, double width, bool wrap) {
  ++made_;
  auto p = std::make_unique<Paragraph>();
  p->key = std::move(key);
  p->start = start;
  p->end = end;
  p->map = Utf16Map(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
  p->layout.reset(pango_layout_new(context_));
  PangoLayout* layout = p->layout.get();
  FontSpec font{base.family, SafeSize(base.size), base.bold, base.italic};
  PangoFontDescription* desc = Fonts::Describe(font);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  p->leading = SafeLeading(base.leading);
  pango_layout_set_spacing(layout, Units(p->leading));
  if (wrap) {
    pango_layout_set_width(layout, Units(std::clamp(width, 1.0, kMaxWidth)));
    const std::u16string_view own = text.substr(static_cast<size_t>(start),
                                                static_cast<size_t>(end - start));
    pango_layout_set_wrap(layout, HasLongWord(own) ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, base.align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                       : base.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                        : PANGO_ALIGN_LEFT);
  }
  const std::string& utf8 = p->map.utf8();
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  if (end > start) {
    PangoAttrList* attrs = pango_attr_list_new();
    AddRunAttributes(attrs, formats, start, end, p->map);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  if (!wrap && base.align != TextAlign::Left) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double room = std::max(0.0, std::min(width, kMaxWidth) - logical.width / kScale);
    p->shift = base.align == TextAlign::Center ? room / 2 : room;
  }
  return p;
}

// What the layout of [from, to) depends on, as text.
std::string RichLayout::RangeKey(std::u16string_view text, const FormatRuns& formats,
                                 const CharFormat& base, int from, int to, const std::string& tail) {
  std::string key = Utf16Map::Encode(text.substr(static_cast<size_t>(from),
                                                 static_cast<size_t>(to - from)));
  key += '\0';
  AppendFormatKey(key, base);
  for (size_t k = formats.runIndex(from); k < formats.runs().size() && to > from; ++k) {
    const FormatRuns::Run& r = formats.runs()[k];
    if (r.start >= to) break;
    key += std::to_string(std::max(r.start, from) - from) + ':';
    AppendFormatKey(key, r.format);
  }
  key += tail;
  return key;
}

void RichLayout::update(std::u16string_view text, const FormatRuns& formats,
                        const CharFormat& empty, double width, bool wrap,
                        std::optional<uint64_t> version) {
  if (!std::isfinite(width)) width = kMaxWidth;
  laid_.reset();
  if (version) laid_ = Laid{*version, width, wrap};
  Reuse old;
  for (size_t k = 0; k < paragraphs_.size(); ++k) {
    const Paragraph& p = *paragraphs_[k];
    (p.sig.empty() ? old.whole : old.chunks).emplace(p.sig.empty() ? p.key : p.sig, k);
  }
  std::vector<std::unique_ptr<Paragraph>> made;
  const int n = static_cast<int>(text.size());
  const std::string tail = std::to_string(wrap ? width : -1);
  for (int start = 0;;) {
    int end = start;
    while (end < n && text[static_cast<size_t>(end)] != u'\n') ++end;
    const bool chunked = wrap && end - start > 2 * kChunk;
    const bool piece = !wrap && end - start > PieceLength(formats, start, end);
    if (piece) end = Utf16Map::Snap(text, start + PieceLength(formats, start, end));
    // An empty paragraph is as high as the line break that makes it (or the one before it).
    const CharFormat& base = n == 0 ? empty : formats.at(std::min(start, n - 1), empty);
    if (chunked) {
      layChunks(text, formats, base, start, end, width, tail, old, made);
    } else {
      std::string key = RangeKey(text, formats, base, start, end, tail);
      std::unique_ptr<Paragraph> p;
      auto it = old.whole.find(key);
      if (it != old.whole.end() && paragraphs_[it->second]) {
        p = std::move(paragraphs_[it->second]);
        p->start = start;
        p->end = end;
        old.whole.erase(it);
      } else {
        p = makeParagraph(std::move(key), start, end, text, formats, base, width, wrap);
      }
      made.push_back(std::move(p));
    }
    if (end >= n) break;
    start = piece ? end : end + 1;
  }
  paragraphs_ = std::move(made);

  lines_.clear();
  lineParagraph_.clear();
  size_ = {};
  double top = 0;
  for (size_t k = 0; k < paragraphs_.size(); ++k) {
    Paragraph& p = *paragraphs_[k];
    p.top = top;
    p.firstLine = static_cast<int>(lines_.size());
    PangoLayoutIter* it = pango_layout_get_iter(p.layout.get());
    int shown = 0;
    do {
      if (p.owned >= 0 && shown++ >= p.owned) break;
      PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(it);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      double baseline = pango_layout_iter_get_baseline(it) / kScale;
      TextLine line;
      line.start = p.start + p.map.unitOf(pl->start_index);
      line.end = std::min(p.end, p.start + p.map.unitOf(pl->start_index + pl->length));
      line.x = p.shift + logical.x / kScale;
      line.width = logical.width / kScale;
      line.top = top + logical.y / kScale;
      line.ascent = baseline - logical.y / kScale;
      line.descent = (logical.y + logical.height) / kScale - baseline;
      line.leading = p.leading;
      lines_.push_back(line);
      lineParagraph_.push_back(static_cast<int>(k));
      size_.width = std::max(size_.width, line.width);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    if (p.end < n && text[static_cast<size_t>(p.end)] == u'\n') lines_.back().end = p.end + 1;
    p.height = lines_.back().top + lines_.back().height() - top;
    top += p.height;
  }
  size_.height = n == 0 ? 0 : top;
  size_.lines = static_cast<int>(lines_.size());
}


// A long wrapped paragraph is laid out in chunks of whole lines, each with the line after it
// (its lookahead): lines break greedily, so the lines of a chunk depend only on its own text and
// the word that did not fit after it, which the lookahead holds. A chunk whose text and
// lookahead are unchanged is kept, so an edit lays out only the chunk around it.
std::string RichLayout::ChunkSig(std::u16string_view text, int from, int to,
                                 const std::string& tail) {
  return Utf16Map::Encode(text.substr(static_cast<size_t>(from),
                                      static_cast<size_t>(std::min(to - from, 32)))) +
         '\0' + tail;
}

// The kept chunk that fits at `from`, or none.
RichLayout::Paragraph* RichLayout::findChunk(std::u16string_view text, const FormatRuns& formats,
                                             const CharFormat& base, int from, int paragraphEnd,
                                             const std::string& tail, Reuse& old) const {
  auto range = old.chunks.equal_range(ChunkSig(text, from, paragraphEnd, tail));
  for (auto it = range.first; it != range.second; ++it) {
    Paragraph* cand = paragraphs_[it->second].get();
    if (!cand) continue;
    int lookEnd = from + cand->ownedLen + cand->lookLen;
    if (lookEnd > paragraphEnd || (lookEnd == paragraphEnd) != cand->toEnd) continue;
    if (RangeKey(text, formats, base, from, lookEnd, tail) != cand->key) continue;
    return cand;
  }
  return nullptr;
}

std::unique_ptr<RichLayout::Paragraph> RichLayout::reuseChunk(
    std::u16string_view text, const FormatRuns& formats, const CharFormat& base, int from,
    int paragraphEnd, const std::string& tail, Reuse& old) {
  Paragraph* found = findChunk(text, formats, base, from, paragraphEnd, tail, old);
  if (!found) return nullptr;
  for (auto& slot : paragraphs_) {
    if (slot.get() != found) continue;
    std::unique_ptr<Paragraph> p = std::move(slot);
    p->start = from;
    p->end = from + p->ownedLen;
    return p;
  }
  return nullptr;
}

void RichLayout::layChunks(std::u16string_view text, const FormatRuns& formats,
                           const CharFormat& base, int start, int end, double width,
                           const std::string& tail, Reuse& old,
                           std::vector<std::unique_ptr<Paragraph>>& made) {
  const int cap = PieceLength(formats, start, end);
  for (int from = start; from < end;) {
    std::unique_ptr<Paragraph> p = reuseChunk(text, formats, base, from, end, tail, old);
    if (!p) p = makeChunk(text, formats, base, from, end, width, tail, cap, old);
    from = p->end;
    made.push_back(std::move(p));
  }
}

std::unique_ptr<RichLayout::Paragraph> RichLayout::makeChunk(
    std::u16string_view text, const FormatRuns& formats, const CharFormat& base, int from,
    int end, double width, const std::string& tail, int cap, Reuse& old) {
  for (int laid = std::min({end, from + kChunk + kChunk / 2, from + cap});;
       laid = std::min({end, from + 2 * (laid - from), from + cap})) {
    laid = Utf16Map::Snap(text, laid);
    std::unique_ptr<Paragraph> p = makeParagraph({}, from, laid, text, formats, base, width, true);
    PangoLayout* layout = p->layout.get();
    const int count = pango_layout_get_line_count(layout);
    const auto lineStart = [&](int k) {
      return from + p->map.unitOf(pango_layout_get_line_readonly(layout, k)->start_index);
    };
    int owned = -1;
    if (laid == end) {
      owned = count;
    } else {
      // After an edit the lines soon break as before: ending where a kept chunk starts lets the
      // rest of the paragraph be kept.
      for (int k = 1; k <= count - 2 && owned < 0; ++k) {
        if (findChunk(text, formats, base, lineStart(k), end, tail, old)) owned = k;
      }
      // Otherwise the last line starting within the chunk's length, with a whole line after it.
      for (int k = count - 2; k >= 1 && owned < 0; --k) {
        if (lineStart(k) <= from + kChunk || k == 1) {
          owned = k;
          break;
        }
      }
      if (owned < 0 && laid - from >= cap) owned = count;  // one line longer than we lay out
    }
    if (owned < 0) continue;
    int ownedEnd = owned == count ? laid : lineStart(owned);
    int lookEnd = owned == count ? laid : (owned + 1 < count ? lineStart(owned + 1) : laid);
    p->key = RangeKey(text, formats, base, from, lookEnd, tail);
    p->sig = ChunkSig(text, from, end, tail);
    p->owned = owned;
    p->ownedLen = ownedEnd - from;
    p->lookLen = lookEnd - ownedEnd;
    p->toEnd = lookEnd == end;
    p->end = ownedEnd;
    return p;
  }
}

const TextLine& RichLayout::line(int n) const {
  static const TextLine none;
  if (lines_.empty()) return none;
  return lines_[static_cast<size_t>(std::clamp(n, 0, lineCount() - 1))];
}

int RichLayout::paragraphAt(int index) const {
  if (paragraphs_.empty()) return -1;
  auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), index,
                             [](int v, const std::unique_ptr<Paragraph>& p) { return v < p->start; });
  return std::max(0, static_cast<int>(it - paragraphs_.begin()) - 1);
}

int RichLayout::lineAt(int index) const {
  int k = paragraphAt(index);
  if (k < 0) return 0;
  const Paragraph& p = *paragraphs_[static_cast<size_t>(k)];
  int local = std::clamp(index - p.start, 0, p.end - p.start);
  int lineNo = 0, x = 0;
  pango_layout_index_to_line_x(p.layout.get(), p.map.byteOf(local), 0, &lineNo, &x);
  return p.firstLine + std::max(0, lineNo);
}

std::optional<Rect> RichLayout::charRect(int index) const {
  int k = paragraphAt(index);
  if (k < 0) return std::nullopt;
  const Paragraph& p = *paragraphs_[static_cast<size_t>(k)];
  if (index < p.start || index >= p.end) return std::nullopt;
  PangoRectangle pos;
  pango_layout_index_to_pos(p.layout.get(), p.map.byteOf(index - p.start), &pos);
  double x = pos.x / kScale, w = pos.width / kScale;
  if (w < 0) {  // right-to-left
    x += w;
    w = -w;
  }
  return Rect{p.shift + x, p.top + pos.y / kScale, w, pos.height / kScale};
}

Rect RichLayout::caretRect(int index) const {
  int k = paragraphAt(index);
  if (k < 0) return {};
  const Paragraph& p = *paragraphs_[static_cast<size_t>(k)];
  int local = std::clamp(index - p.start, 0, p.end - p.start);
  PangoRectangle strong;
  pango_layout_get_cursor_pos(p.layout.get(), p.map.byteOf(local), &strong, nullptr);
  return Rect{p.shift + strong.x / kScale, p.top + strong.y / kScale, 0, strong.height / kScale};
}

int RichLayout::indexAt(double x, double y) const {
  if (lines_.empty() || !std::isfinite(x) || !std::isfinite(y)) return 0;
  auto it = std::upper_bound(lines_.begin(), lines_.end(), y,
                             [](double v, const TextLine& l) { return v < l.top; });
  int n = std::max(0, static_cast<int>(it - lines_.begin()) - 1);
  const TextLine& line = lines_[static_cast<size_t>(n)];
  const Paragraph& p = *paragraphs_[static_cast<size_t>(lineParagraph_[static_cast<size_t>(n)])];
  double lx = std::clamp(x - p.shift, -kMaxWidth, kMaxWidth);
  double ly = line.top - p.top + (line.ascent + line.descent) / 2;
  int byte = 0, trailing = 0;
  pango_layout_xy_to_index(p.layout.get(), Units(lx), Units(ly), &byte, &trailing);
  const std::string& s = p.map.utf8();
  const char* at = s.c_str() + std::clamp(byte, 0, static_cast<int>(s.size()));
  for (int t = 0; t < trailing && *at; ++t) at = g_utf8_next_char(at);
  int index = p.start + p.map.unitOf(static_cast<int>(at - s.c_str()));
  int lastOnLine = line.end > line.start && line.end - 1 == p.end ? p.end : line.end;
  return std::clamp(index, line.start, std::max(line.start, lastOnLine));
}

std::vector<Rect> RichLayout::selectionRects(int start, int end) const {
  std::vector<Rect> out;
  if (end <= start) return out;
  for (size_t n = 0; n < lines_.size(); ++n) {
    const TextLine& line = lines_[n];
    if (line.end <= start || line.start >= end) continue;
    const Paragraph& p = *paragraphs_[static_cast<size_t>(lineParagraph_[n])];
    PangoLayoutLine* pl =
        pango_layout_get_line_readonly(p.layout.get(), static_cast<int>(n) - p.firstLine);
    if (!pl) continue;
    int s = std::clamp(start, p.start, p.end) - p.start, e = std::clamp(end, p.start, p.end) - p.start;
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(pl, p.map.byteOf(s), p.map.byteOf(e), &ranges, &count);
    for (int i = 0; i < count; ++i) {
      double x0 = ranges[2 * i] / kScale, x1 = ranges[2 * i + 1] / kScale;
      if (x1 > x0) out.push_back({p.shift + x0, line.top, x1 - x0, line.ascent + line.descent});
    }
    g_free(ranges);
  }
  return out;
}

void RichLayout::draw(cairo_t* cr, double top, double bottom) const {
  for (const auto& p : paragraphs_) {
    if (p->top >= bottom || p->top + p->height <= top || p->end == p->start) continue;
    if (p->owned < 0) {
      cairo_move_to(cr, p->shift, p->top);
      pango_cairo_show_layout(cr, p->layout.get());
      continue;
    }
    for (int k = 0; k < p->owned; ++k) {
      const TextLine& line = lines_[static_cast<size_t>(p->firstLine + k)];
      if (line.top >= bottom || line.top + line.height() <= top) continue;
      cairo_move_to(cr, line.x, line.top + line.ascent);
      pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(p->layout.get(), k));
    }
  }
}

LayoutSize RichLayout::measure(uint64_t version, std::u16string_view text,
                               const FormatRuns& formats, const CharFormat& empty, double width,
                               bool wrap) {
  if (!std::isfinite(width)) width = kMaxWidth;
  if (laid_ && laid_->version == version && laid_->wrap == wrap &&
      (laid_->width == width || !wrap)) {
    return size_;
  }
  for (auto it = measured_.begin(); it != measured_.end(); ++it) {
    if (it->version == version && it->width == width && it->wrap == wrap) {
      measured_.splice(measured_.begin(), measured_, it);
      return it->size;
    }
  }
  if (!scratch_) scratch_ = std::make_unique<RichLayout>();
  scratch_->update(text, formats, empty, width, wrap);
  measured_.push_front({version, width, wrap, scratch_->size()});
  if (measured_.size() > kMeasureCacheSize) measured_.pop_back();
  return measured_.front().size;
}

}  // namespace plat
