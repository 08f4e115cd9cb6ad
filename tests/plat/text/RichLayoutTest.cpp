// Rich layout on the real fonts ("verdana" is DejaVu Sans; metrics unhinted): character boxes,
// the caret's line, line metrics and wrapping, within a tolerance of a fraction of a pixel; the
// formats of neighbouring runs as drawn; measures answered from the layout itself.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <vector>

#include "plat/text/EditableText.h"
#include "plat/text/Fonts.h"
#include "plat/text/RichLayout.h"
#include "plat/text/TextMetrics.h"

namespace plat {
namespace {

constexpr double kTol = 0.5;

CharFormat Font(double size, bool bold = false) {
  CharFormat f;
  f.size = size;
  f.bold = bold;
  return f;
}

struct Laid {
  EditableText text;
  RichLayout layout;
  void lay(double width, bool wrap) {
    layout.update(text.displayText(), text.formats(), text.defaultFormat(), width, wrap);
  }
};

TEST(RichLayout, CharacterBoxesFollowTheFontsAdvances) {
  Laid l;
  l.text.setDefaultFormat(Font(20));
  l.text.setText("HlH");
  l.lay(1000, true);
  const double w = 20 * 1540 / 2048.0;  // DejaVu Sans's advances, unhinted and unrounded
  const double i = 20 * 569 / 2048.0;
  auto r0 = l.layout.charRect(0), r1 = l.layout.charRect(1), r2 = l.layout.charRect(2);
  ASSERT_TRUE(r0 && r1 && r2);
  EXPECT_NEAR(r0->x, 0, kTol);
  EXPECT_NEAR(r0->w, w, 0.05);
  EXPECT_NEAR(r1->x, r0->right(), kTol);
  EXPECT_NEAR(r1->w, i, 0.05);
  EXPECT_NEAR(r2->x, r1->right(), kTol);
  EXPECT_NEAR(r0->y, 0, kTol);
  LineMetrics m = TextMetrics::Line(FontSpec{"verdana", 20});
  EXPECT_NEAR(r0->h, m.ascent + m.descent, kTol);
  EXPECT_FALSE(l.layout.charRect(3).has_value());
  EXPECT_FALSE(l.layout.charRect(-1).has_value());
  EXPECT_NEAR(l.layout.size().width, 2 * w + i, kTol);
}

TEST(RichLayout, LinesStackWithTheirLeading) {
  Laid l;
  CharFormat f = Font(20);
  f.leading = 3;
  l.text.setDefaultFormat(f);
  l.text.setText("ab\ncd\n");
  l.lay(500, true);
  LineMetrics m = TextMetrics::Line(FontSpec{"verdana", 20});
  ASSERT_EQ(l.layout.lineCount(), 3);  // the break at the end makes an empty last line
  const double h = m.ascent + m.descent + 3;
  for (int n = 0; n < 3; ++n) {
    const TextLine& line = l.layout.line(n);
    EXPECT_NEAR(line.ascent, m.ascent, kTol) << n;
    EXPECT_NEAR(line.descent, m.descent, kTol) << n;
    EXPECT_EQ(line.leading, 3) << n;
    EXPECT_NEAR(line.top, n * h, kTol) << n;
  }
  EXPECT_NEAR(l.layout.size().height, 3 * h, kTol);
  EXPECT_EQ(l.layout.line(0).start, 0);
  EXPECT_EQ(l.layout.line(0).end, 3);  // with its line break
  EXPECT_EQ(l.layout.line(1).start, 3);
  EXPECT_EQ(l.layout.line(2).start, 6);
  EXPECT_FALSE(l.layout.charRect(2).has_value());  // the line break has no box
  auto c = l.layout.charRect(3);
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->y, h, kTol);
}

TEST(RichLayout, TheCaretStandsOnItsLine) {
  Laid l;
  l.text.setDefaultFormat(Font(16));
  l.text.setText("one two three four five six seven");
  l.lay(90, true);
  ASSERT_GT(l.layout.lineCount(), 2);
  for (int i = 0; i <= l.text.length(); ++i) {
    int n = l.layout.lineAt(i);
    const TextLine& line = l.layout.line(n);
    Rect caret = l.layout.caretRect(i);
    EXPECT_NEAR(caret.y, line.top, kTol) << i;
    EXPECT_NEAR(caret.h, line.ascent + line.descent, kTol) << i;
    EXPECT_GE(i, line.start) << i;
    EXPECT_LE(i, line.end) << i;
  }
  // Lines break between words and hold the text in order.
  for (int n = 1; n < l.layout.lineCount(); ++n) {
    EXPECT_EQ(l.layout.line(n).start, l.layout.line(n - 1).end);
    EXPECT_EQ(l.text.text()[static_cast<size_t>(l.layout.line(n).start - 1)], u' ');
    EXPECT_LE(l.layout.line(n).width, 90 + kTol);
  }
}

TEST(RichLayout, PointsFindTheNearestCaretPosition) {
  Laid l;
  l.text.setDefaultFormat(Font(20));
  l.text.setText("WWWW\nWW");
  l.lay(500, true);
  for (int i = 0; i < 4; ++i) {
    Rect r = *l.layout.charRect(i);
    EXPECT_EQ(l.layout.indexAt(r.x + r.w * 0.25, r.y + 2), i);
    EXPECT_EQ(l.layout.indexAt(r.x + r.w * 0.75, r.y + 2), i + 1);
  }
  double second = l.layout.line(1).top + 2;
  EXPECT_EQ(l.layout.indexAt(1000, 2), 4);  // right of the first line: before its break
  EXPECT_EQ(l.layout.indexAt(-50, second), 5);
  EXPECT_EQ(l.layout.indexAt(1000, 1000), 7);
  EXPECT_EQ(l.layout.indexAt(-1e300, -1e300), 0);
}

TEST(RichLayout, ParagraphsAlignWithinTheWidth) {
  for (bool wrap : {true, false}) {
    Laid l;
    l.text.setDefaultFormat(Font(20));
    l.text.setText("left\ncentre\nright");
    FormatChange centre, right;
    centre.align = TextAlign::Center;
    right.align = TextAlign::Right;
    l.text.changeFormat(5, 12, centre);
    l.text.changeFormat(12, 17, right);
    l.lay(300, wrap);
    const TextLine &a = l.layout.line(0), &b = l.layout.line(1), &c = l.layout.line(2);
    EXPECT_NEAR(a.x, 0, kTol) << wrap;
    EXPECT_NEAR(b.x, (300 - b.width) / 2, kTol) << wrap;
    EXPECT_NEAR(c.x + c.width, 300, kTol) << wrap;
    EXPECT_NEAR(l.layout.charRect(12)->x, c.x, kTol) << wrap;
  }
}

TEST(RichLayout, FormatsPerCharacterShapeTheLine) {
  Laid l;
  l.text.setDefaultFormat(Font(12));
  l.text.setText("small BIG small");
  l.text.changeFormat(6, 9, [] {
    FormatChange c;
    c.size = 40;
    return c;
  }());
  l.lay(1000, true);
  ASSERT_EQ(l.layout.lineCount(), 1);
  LineMetrics big = TextMetrics::Line(FontSpec{"verdana", 40});
  EXPECT_NEAR(l.layout.line(0).ascent, big.ascent, kTol);
  EXPECT_GT(l.layout.charRect(6)->w, 2.5 * l.layout.charRect(0)->w);
  CharFormat bold = Font(12, true);
  Laid plain, heavy;
  plain.text.setDefaultFormat(Font(12));
  heavy.text.setDefaultFormat(bold);
  plain.text.setText("Wide text");
  heavy.text.setText("Wide text");
  plain.lay(1000, true);
  heavy.lay(1000, true);
  EXPECT_GT(heavy.layout.size().width, plain.layout.size().width + 1);
}

TEST(RichLayout, EmptyTextHasOneLineAndNoHeight) {
  Laid l;
  l.text.setDefaultFormat(Font(20));
  l.lay(100, true);
  EXPECT_EQ(l.layout.lineCount(), 1);
  EXPECT_EQ(l.layout.size().height, 0);
  EXPECT_EQ(l.layout.size().width, 0);
  LineMetrics m = TextMetrics::Line(FontSpec{"verdana", 20});
  EXPECT_NEAR(l.layout.caretRect(0).h, m.ascent + m.descent, kTol);
  EXPECT_TRUE(l.layout.selectionRects(0, 5).empty());
}

TEST(RichLayout, MeasuringAtAnotherWidthLeavesTheLayout) {
  Laid l;
  l.text.setDefaultFormat(Font(14));
  l.text.setText("several words that wrap at a narrow width");
  l.lay(1000, true);
  ASSERT_EQ(l.layout.lineCount(), 1);
  LayoutSize narrow = l.layout.measure(l.text.version(), l.text.text(), l.text.formats(),
                                       l.text.defaultFormat(), 60, true);
  EXPECT_GT(narrow.lines, 3);
  EXPECT_EQ(l.layout.lineCount(), 1);
  // Kept per version and width: asking again with other text but the same key answers the same.
  LayoutSize again = l.layout.measure(l.text.version(), u"x", l.text.formats(),
                                      l.text.defaultFormat(), 60, true);
  EXPECT_EQ(again.lines, narrow.lines);
  for (int w = 0; w < 100; ++w) {
    l.layout.measure(l.text.version(), l.text.text(), l.text.formats(), l.text.defaultFormat(),
                     100 + w, true);
  }
  LayoutSize fresh = l.layout.measure(l.text.version(), u"x", l.text.formats(),
                                      l.text.defaultFormat(), 60, true);
  EXPECT_EQ(fresh.lines, 1);  // the cache holds a few keys only: the old answer is gone
}

// A measure of the text this layout was laid out for answers from it, without laying the text
// out again; only a measure that needs other lines lays out on the side. (The text passed is
// another one: an answer from this layout shows as the laid out text's size.)
TEST(RichLayout, MeasuringTheLaidOutVersionAnswersFromTheLayout) {
  struct Case {
    const char* what;
    bool laidWrap;
    uint64_t version;
    double width;
    bool wrap;
    bool fromLayout;
  } cases[] = {
      {"same version and width", true, 7, 60, true, true},
      {"another width", true, 7, 61, true, false},
      {"another version", true, 8, 60, true, false},
      {"unwrapped now", true, 7, 60, false, false},
      {"unwrapped at any width", false, 7, 500, false, true},
      {"unwrapped, another version", false, 8, 60, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Laid l;
    l.text.setDefaultFormat(Font(14));
    l.text.setText("several words that wrap at a narrow width\nand a second paragraph");
    l.layout.update(l.text.displayText(), l.text.formats(), l.text.defaultFormat(), 60,
                    c.laidWrap, 7);
    const LayoutSize laid = l.layout.size();
    ASSERT_GT(laid.lines, 1);
    const uint64_t made = l.layout.paragraphsMade();
    FormatRuns other;
    other.reset(1, l.text.defaultFormat());
    const LayoutSize m = l.layout.measure(c.version, u"x", other, l.text.defaultFormat(), c.width,
                                          c.wrap);
    if (c.fromLayout) {
      EXPECT_EQ(m.lines, laid.lines);
      EXPECT_EQ(m.width, laid.width);
      EXPECT_EQ(m.height, laid.height);
      EXPECT_EQ(l.layout.paragraphsMade(), made) << "laid out again";
    } else {
      EXPECT_EQ(m.lines, 1) << "measured on the side";
      EXPECT_GT(l.layout.paragraphsMade(), made);
    }
    EXPECT_EQ(l.layout.size().lines, laid.lines) << "the layout itself never changes";
  }
  // An update that names no version answers for none.
  Laid l;
  l.text.setText("one\ntwo");
  l.layout.update(l.text.displayText(), l.text.formats(), l.text.defaultFormat(), 60, true, 3);
  l.lay(60, true);
  EXPECT_EQ(l.layout.measure(3, u"x", FormatRuns{}, l.text.defaultFormat(), 60, true).lines, 1);
}

// Each character in its own format, each property changing on its own schedule: every
// character is as wide as it is alone in its format, and ink, colour and underline fall on
// exactly the characters that have them.
TEST(RichLayout, NeighbouringRunsEachShowTheirOwnFormat) {
  const auto format = [](int i) {
    CharFormat f = Font(i % 3 == 0 ? 30 : 20, i % 2 == 1);
    f.italic = i % 4 >= 2;
    f.underline = i % 5 >= 3;
    f.color = i % 3 == 1 ? 0xFF0000 : 0x0000FF;
    return f;
  };
  const int n = 12;
  EditableText t;
  t.setText(std::u16string(n, u'W'));
  for (int i = 0; i < n; ++i) t.setFormat(i, i + 1, format(i));
  ASSERT_EQ(t.formats().runs().size(), static_cast<size_t>(n));
  RichLayout layout;
  layout.update(t.displayText(), t.formats(), t.defaultFormat(), 2000, true);
  const int w = static_cast<int>(std::ceil(layout.size().width)) + 4;
  const int h = static_cast<int>(std::ceil(layout.size().height)) + 4;
  const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> picture(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h), cairo_surface_destroy);
  cairo_surface_t* surface = picture.get();
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 1, 0);  // ink without a colour of its own would show green
  layout.draw(cr, 0, h);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
  const auto px = [&](int x, int y) {
    const unsigned char* row = cairo_image_surface_get_data(surface) + static_cast<size_t>(y) * stride;
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  };
  const TextLine& line = layout.line(0);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("character " + std::to_string(i));
    const CharFormat f = format(i);
    Laid alone;
    alone.text.setDefaultFormat(f);
    alone.text.setText("W");
    alone.lay(2000, true);
    const Rect r = *layout.charRect(i);
    EXPECT_NEAR(r.w, alone.layout.charRect(0)->w, 0.05);
    int red = 0, blue = 0, green = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(line.top + line.ascent); ++y) {
      for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.right()) - 1; ++x) {
        const uint32_t c = px(x, y);
        red += c == 0xFF0000;
        blue += c == 0x0000FF;
        green += (c & 0x00FF00) == 0x00FF00 && (c & 0xFF0000) == 0;
      }
    }
    EXPECT_EQ(green, 0);
    EXPECT_GT(f.color == 0xFF0000 ? red : blue, 5);
    EXPECT_EQ(f.color == 0xFF0000 ? blue : red, 0);
    // The underline: a full row of ink across the character, under the baseline.
    bool underlined = false;
    for (int y = static_cast<int>(line.top + line.ascent) + 1;
         y < static_cast<int>(line.top + line.ascent + line.descent); ++y) {
      bool full = true;
      for (int x = static_cast<int>(r.x) + 2; x < static_cast<int>(r.right()) - 2; ++x) {
        full = full && px(x, y) != 0xFFFFFF;
      }
      underlined = underlined || full;
    }
    EXPECT_EQ(underlined, f.underline);
  }
}

TEST(RichLayout, SurrogatePairsAndMarksHaveOneBoxEach) {
  Laid l;
  l.text.setDefaultFormat(Font(20));
  l.text.setText("a\xF0\x9F\x98\x80" "e\xCC\x81z");  // a, emoji (2 units), e + mark, z
  l.lay(500, true);
  auto a = l.layout.charRect(0), emoji = l.layout.charRect(1), low = l.layout.charRect(2);
  auto e = l.layout.charRect(3), z = l.layout.charRect(5);
  ASSERT_TRUE(a && emoji && low && e && z);
  EXPECT_EQ(emoji->x, low->x);  // the pair's second unit answers for the pair
  EXPECT_NEAR(emoji->x, a->right(), kTol);
  EXPECT_NEAR(e->x, emoji->right(), kTol);
  EXPECT_GE(z->x, e->right() - kTol);
  EXPECT_EQ(l.layout.indexAt(emoji->x + emoji->w * 0.9, 2), 3);  // never inside the pair
}

TEST(RichLayout, PasswordBulletsAreLaidOutNotTheText) {
  Laid secret, shown;
  for (Laid* l : {&secret, &shown}) {
    l->text.setDefaultFormat(Font(20));
    l->text.setText("WWWiii");
  }
  secret.text.setPassword(true);
  secret.lay(500, true);
  shown.lay(500, true);
  EXPECT_NEAR(secret.layout.charRect(0)->w, secret.layout.charRect(5)->w, 0.01);
  EXPECT_GT(shown.layout.charRect(0)->w, shown.layout.charRect(5)->w + 5);
}

TEST(RichLayout, HugeTextAndHostileSizesLayOut) {
  Laid l;
  CharFormat f = Font(12);
  f.leading = 1e308;
  l.text.setDefaultFormat(f);
  l.text.setText(std::string(EditableText::kMaxLength, 'W'));
  l.lay(300, true);
  EXPECT_GT(l.layout.lineCount(), 1000);
  EXPECT_TRUE(l.layout.charRect(EditableText::kMaxLength - 1).has_value());
  f.size = -5;
  f.leading = -1e9;
  l.text.setDefaultFormat(f);
  l.text.setText("tiny");
  l.lay(std::numeric_limits<double>::infinity(), false);
  EXPECT_EQ(l.layout.lineCount(), 1);
  l.lay(-100, true);
  EXPECT_GE(l.layout.lineCount(), 1);
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

// Where a single Pango layout of the whole paragraph starts its lines (code units; ASCII text).
std::vector<int> ReferenceStarts(const std::string& text, double size, double width) {
  PangoContext* ctx = Fonts::NewContext();
  pango_context_set_round_glyph_positions(ctx, FALSE);
  PangoLayout* layout = pango_layout_new(ctx);
  PangoFontDescription* desc = Fonts::Describe(FontSpec{"verdana", size});
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_width(layout, static_cast<int>(std::lround(width * PANGO_SCALE)));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  std::vector<int> starts;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    starts.push_back(static_cast<PangoLayoutLine*>(l->data)->start_index);
  }
  g_object_unref(layout);
  g_object_unref(ctx);
  return starts;
}

std::vector<int> Starts(const RichLayout& l) {
  std::vector<int> out;
  for (const TextLine& line : l.lines()) out.push_back(line.start);
  return out;
}

std::string Words(size_t chars, uint32_t seed, bool varied) {
  const char* words[] = {"a", "hover", "ship", "leans", "into", "the", "bend", "above", "river",
                         "tunnels", "between", "it", "cheers", "bridge", "lights", "of"};
  std::string s;
  while (s.size() < chars) {
    seed = seed * 1664525u + 1013904223u;
    s += varied ? words[(seed >> 8) % 16] : words[s.size() % 16];
    s += ' ';
  }
  s.resize(chars);
  return s;
}

// A long paragraph is laid out in chunks that are kept across edits: its lines must break
// exactly where one Pango layout of the whole paragraph breaks them, after every edit too
// (also in text whose lines never settle back after an edit, as a repeating pattern's do).
TEST(RichLayout, LongParagraphsBreakAsOneLayoutWouldAfterEveryEdit) {
  for (bool varied : {true, false}) {
    for (double width : {150.0, 400.0}) {
      EditableText t;
      t.setDefaultFormat(Font(13));
      t.setText(Words(6000, 7, varied));
      RichLayout layout;
      layout.update(t.displayText(), t.formats(), t.defaultFormat(), width, true);
      ASSERT_EQ(Starts(layout), ReferenceStarts(t.utf8(), 13, width)) << width;
      uint32_t seed = 99;
      for (int edit = 0; edit < 25; ++edit) {
        seed = seed * 1664525u + 1013904223u;
        int at = static_cast<int>((seed >> 8) % static_cast<uint32_t>(t.length()));
        t.setCaret(at);
        if (edit % 3 == 2) {
          t.backspace();
        } else {
          t.type(edit % 2 ? "wide " : "x");
        }
        layout.update(t.displayText(), t.formats(), t.defaultFormat(), width, true);
        ASSERT_EQ(Starts(layout), ReferenceStarts(t.utf8(), 13, width))
            << "varied " << varied << " width " << width << " edit " << edit << " at " << at;
      }
      // Shortening the first word of a line can pull it up to the line before, wherever the
      // chunks happen to start.
      for (int n = 3; n < layout.lineCount() - 1; n += 3) {
        const int start = layout.line(n).start;
        t.select(start + 1, start + 3);
        t.backspace();
        layout.update(t.displayText(), t.formats(), t.defaultFormat(), width, true);
        ASSERT_EQ(Starts(layout), ReferenceStarts(t.utf8(), 13, width))
            << "varied " << varied << " width " << width << " line " << n;
      }
      EXPECT_NEAR(layout.size().height, layout.lineCount() * layout.line(0).height(), 0.01);
      for (int i = 0; i < t.length(); i += 97) {
        auto r = layout.charRect(i);
        ASSERT_TRUE(r) << i;
        EXPECT_EQ(layout.lineAt(i), layout.lineAt(layout.indexAt(r->x + 0.1, r->y + 1))) << i;
      }
    }
  }
}

}  // namespace
}  // namespace plat
