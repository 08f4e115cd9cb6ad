#pragma once
// A rich text laid out by Pango: one Pango layout per paragraph (a paragraph has one alignment
// and one leading, read from its first character), placed one under the other. Coordinates are
// pixels from the top-left of the first line (the owner adds its gutter and scrolling); indices
// are UTF-16 code units of the text given to update(). Every line is as high as its ascent,
// descent and leading, so the text height holds one leading per line. Paragraphs that did not
// change are kept from the last layout, and a long wrapped paragraph is laid out in chunks of
// whole lines that are kept too, so an edit costs the layout of a few hundred characters around
// it. An unwrapped line longer than Pango can measure is cut into pieces that start new lines.
// Made and used on one thread.

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/Geometry2D.h"
#include "plat/text/FormatRuns.h"

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;

namespace plat {

struct TextLine {
  int start = 0;  // the first code unit
  int end = 0;    // after the last; the line break that ends a paragraph belongs to its line
  double x = 0;   // the left of the line's text
  double width = 0;
  double top = 0;
  double ascent = 0;
  double descent = 0;
  double leading = 0;
  double height() const { return ascent + descent + leading; }
};

struct LayoutSize {
  double width = 0;   // the widest line
  double height = 0;  // every line with its leading; 0 for an empty text
  int lines = 0;
};

class RichLayout {
 public:
  // Lines wider than this many pixels are not wrapped to anything wider.
  static constexpr double kMaxWidth = 1 << 20;

  RichLayout();
  ~RichLayout();
  RichLayout(const RichLayout&) = delete;
  RichLayout& operator=(const RichLayout&) = delete;

  // Lays out `text` with `formats` (as long as the text); `empty` gives the line of an empty
  // text. With `wrap`, lines break at words to fit `width`; alignment is within `width` either way.
  // `version` names this text for measure() (as its callers' versions do).
  void update(std::u16string_view text, const FormatRuns& formats, const CharFormat& empty,
              double width, bool wrap, std::optional<uint64_t> version = std::nullopt);

  LayoutSize size() const { return size_; }
  int lineCount() const { return static_cast<int>(lines_.size()); }
  const std::vector<TextLine>& lines() const { return lines_; }
  const TextLine& line(int n) const;  // clamped
  int lineAt(int index) const;        // the line where the caret at `index` stands
  // The box of the character at `index`; none for a line break or outside the text.
  std::optional<Rect> charRect(int index) const;
  // Where the caret at `index` stands: x, the line's top and height (without leading), no width.
  Rect caretRect(int index) const;
  // The caret position nearest to the point.
  int indexAt(double x, double y) const;
  std::vector<Rect> selectionRects(int start, int end) const;
  // Draws the paragraphs that meet the band [top, bottom) at their places.
  void draw(cairo_t* cr, double top, double bottom) const;

  // The size of the text of `version` laid out at `width`, without touching this layout; the
  // answers are kept for a few (version, width, wrap) keys. This layout answers for itself when
  // update() was given the same version and lines (the same width, or both unwrapped: the width
  // only places unwrapped lines), so the text is not laid out a second time.
  LayoutSize measure(uint64_t version, std::u16string_view text, const FormatRuns& formats,
                     const CharFormat& empty, double width, bool wrap);
  static constexpr size_t kMeasureCacheSize = 16;

  // Pango layouts of paragraphs (or chunks) made so far, by update() and by measure(): what
  // reuse saves shows here.
  uint64_t paragraphsMade() const { return made_ + (scratch_ ? scratch_->paragraphsMade() : 0); }

 private:
  struct Paragraph;
  struct Measured {
    uint64_t version;
    double width;
    bool wrap;
    LayoutSize size;
  };
  static constexpr int kChunk = 800;  // code units a chunk of a long paragraph aims at
  struct Reuse;
  int paragraphAt(int index) const;  // the paragraph holding the code unit (or ending there)
  static std::string RangeKey(std::u16string_view text, const FormatRuns& formats,
                              const CharFormat& base, int from, int to, const std::string& tail);
  static std::string ChunkSig(std::u16string_view text, int from, int to, const std::string& tail);
  void layChunks(std::u16string_view text, const FormatRuns& formats, const CharFormat& base,
                 int start, int end, double width, const std::string& tail, Reuse& old,
                 std::vector<std::unique_ptr<Paragraph>>& made);
  Paragraph* findChunk(std::u16string_view text, const FormatRuns& formats, const CharFormat& base,
                       int from, int paragraphEnd, const std::string& tail, Reuse& old) const;
  std::unique_ptr<Paragraph> reuseChunk(std::u16string_view text, const FormatRuns& formats,
                                        const CharFormat& base, int from, int paragraphEnd,
                                        const std::string& tail, Reuse& old);
  std::unique_ptr<Paragraph> makeChunk(std::u16string_view text, const FormatRuns& formats,
                                       const CharFormat& base, int from, int end, double width,
                                       const std::string& tail, int cap, Reuse& old);
  std::unique_ptr<Paragraph> makeParagraph(std::string key, int start, int end,
                                           std::u16string_view text, const FormatRuns& formats,
                                           const CharFormat& base, double width, bool wrap);

  PangoContext* context_ = nullptr;
  std::vector<std::unique_ptr<Paragraph>> paragraphs_;
  std::vector<TextLine> lines_;
  std::vector<int> lineParagraph_;
  LayoutSize size_;
  struct Laid {
    uint64_t version;
    double width;
    bool wrap;
  };
  std::optional<Laid> laid_;  // what update() was last given, when it named its version
  uint64_t made_ = 0;
  std::unique_ptr<RichLayout> scratch_;  // for measure()
  std::list<Measured> measured_;         // most recent first
};

}  // namespace plat
