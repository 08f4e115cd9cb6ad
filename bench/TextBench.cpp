// Rich text layout and editing. Goals: a 500-character rich text with 20 format runs measured and
// laid out (a fresh layout at the box width and a measure at another width) under 1 ms; typing
// one character into a 5,000-character text (the edit with its history step, then the layout
// again) under 2 ms. Baselines: one plain Pango layout of the same text, without formats.
// The same two goals for the kit's text zone over the field: loading the runs, measuring and
// laying out; and a typed character with the zone's change handling, history point and layout
// again. And a long rich text, 20,000 characters in 2,000 runs, loaded into a zone, measured and
// laid out within 5 times one plain Pango layout of the same text: loading costs its layout,
// not the square of its runs.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <string>

#include "BaselineReporter.h"
#include "plat/text/EditableText.h"
#include "plat/text/Fonts.h"
#include "plat/text/RichLayout.h"

#include <memory>

#include "KE.h"
#include "cmp/itf/TextZone.h"
#include "plat/display/Stage.h"
#include "plat/loop/Loop.h"

namespace {

using namespace plat;

constexpr double kBoxWidth = 400;

// Words of varied lengths in a fixed pseudo-random order (a repeating sentence would make every
// line after an edit break anew, which real prose does not).
std::string Prose(size_t chars, size_t paragraph) {
  const char* words[] = {"the", "hover", "ship", "leans", "into", "a", "bend", "above", "river",
                         "while", "ghost", "of", "last", "week's", "run", "slips", "past", "on",
                         "inside", "line", "and", "crowd", "bridge", "cheers", "loudly", "as",
                         "it", "races", "through", "tunnels", "between", "towers", "lights"};
  uint32_t seed = 12345;
  std::string s;
  size_t lastBreak = 0;
  while (s.size() < chars) {
    seed = seed * 1664525u + 1013904223u;
    s += words[(seed >> 8) % (sizeof words / sizeof *words)];
    if (paragraph > 0 && s.size() - lastBreak >= paragraph) {
      s += '\n';
      lastBreak = s.size();
    } else {
      s += ' ';
    }
  }
  s.resize(chars);
  return s;
}

// 20 runs: bold, italic, underline, a larger size, colours and a link, in turn.
void FormatInRuns(EditableText& t, int runs) {
  const int n = t.length();
  for (int k = 0; k < runs; ++k) {
    FormatChange c;
    switch (k % 5) {
      case 0: c.bold = true; break;
      case 1: c.italic = true; break;
      case 2: c.underline = true; break;
      case 3: c.size = 18; break;
      default: c.url = "event:link"; c.color = 0x2040C0; break;
    }
    if (k % 2 == 0) {  // every other run differs in colour only
      c = {};
      c.color = 0x101010u * static_cast<uint32_t>(k);
    }
    t.changeFormat(k * n / runs, (k + 1) * n / runs, c);
  }
}

void PlainPango(benchmark::State& state, const std::string& text) {
  PangoContext* ctx = Fonts::NewContext();
  PangoFontDescription* desc = Fonts::Describe(FontSpec{"verdana", 12});
  for (auto _ : state) {
    PangoLayout* layout = pango_layout_new(ctx);
    pango_layout_set_font_description(layout, desc);
    pango_layout_set_width(layout, static_cast<int>(kBoxWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    benchmark::DoNotOptimize(logical.height);
    g_object_unref(layout);
  }
  pango_font_description_free(desc);
  g_object_unref(ctx);
}

void BM_PlainPango500(benchmark::State& state) { PlainPango(state, Prose(500, 0)); }

void BM_RichLayout500With20Runs(benchmark::State& state) {
  EditableText t;
  t.setText(Prose(500, 0));
  FormatInRuns(t, 20);
  for (auto _ : state) {
    RichLayout layout;
    layout.update(t.displayText(), t.formats(), t.defaultFormat(), kBoxWidth, true);
    LayoutSize other = layout.measure(t.version(), t.text(), t.formats(), t.defaultFormat(),
                                      kBoxWidth / 2, true);
    benchmark::DoNotOptimize(other.height + layout.size().height);
  }
  state.counters["runs"] = static_cast<double>(t.formats().runs().size());
  bench::NameBaseline(state, "BM_PlainPango500");
}

void BM_PlainPango5000(benchmark::State& state) { PlainPango(state, Prose(5000, 0)); }

// Typing one character in the middle of the text: the edit (restriction, history step), the
// layout again and its size. Each step is taken back untimed, so the text stays the same.
void TypeOne(benchmark::State& state, size_t paragraph) {
  EditableText t;
  t.setMultiline(true);
  t.setText(Prose(5000, paragraph));
  FormatInRuns(t, 20);
  RichLayout layout;
  layout.update(t.displayText(), t.formats(), t.defaultFormat(), kBoxWidth, true);
  const int at = t.length() / 2;
  for (auto _ : state) {
    t.setCaret(at);
    auto start = std::chrono::steady_clock::now();
    t.type(std::string_view("x"));
    layout.update(t.displayText(), t.formats(), t.defaultFormat(), kBoxWidth, true);
    benchmark::DoNotOptimize(layout.size().height);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    t.undo();
    layout.update(t.displayText(), t.formats(), t.defaultFormat(), kBoxWidth, true);
  }
  state.counters["lines"] = layout.lineCount();
  bench::NameBaseline(state, "BM_PlainPango5000");
}

// Paragraphs of about 400 characters, as a player's text has them.
void BM_TypeOneIn5000Paragraphs(benchmark::State& state) { TypeOne(state, 400); }
// One paragraph of 5,000 characters: the paragraph is laid out again whole.
void BM_TypeOneIn5000OneParagraph(benchmark::State& state) { TypeOne(state, 0); }

// A game program on a headless stage without its start-up: the theme table is empty, so the
// zone's fills are transparent, which costs what a coloured fill costs.
struct ZoneProgram {
  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::Stage> stage;
  ZoneProgram() {
    plat::StageOptions o;
    o.headless = true;
    o.width = 640;
    o.height = 480;
    stage = plat::Stage::Create(o);
    stage->attach(loop);
    KE::CreateGameProgram(loop);
    for (auto [key, value] : {std::pair{"ITS", 40.0}, {"IOF", 10.0}, {"SPS", 1.0}, {"TXS", 12.0},
                              {"LNS", 1.0}}) {
      KE::DAT.set(key, value);
    }
    KE::DAT.set("FNT", "verdana");
  }
  ~ZoneProgram() {
    KE::ReleaseProgram();
    stage->detach();
  }
};

// The text data of Prose in `runs` runs: bold, italic, underline, a larger size and a link in
// turn, every other run plain; `shift` moves the formats along the runs.
plat::Value ProseRuns(size_t chars, size_t paragraph, int runs, int shift = 0) {
  const std::string text = Prose(chars, paragraph);
  plat::Value list = plat::Value::NewList();
  for (int k = 0; k < runs; ++k) {
    const size_t from = k * text.size() / runs, to = (k + 1) * text.size() / runs;
    plat::Value run = plat::Value::NewRecord();
    run.set("T", text.substr(from, to - from));
    const int kind = (k + shift) % 10;
    run.set("B", kind == 1);
    run.set("I", kind == 3);
    run.set("U", kind == 5);
    if (kind == 7) run.set("S", 1.5);
    if (kind == 9) run.set("URL", "event:link");
    list.push(run);
  }
  return list;
}

// Two texts loaded in turn: the field keeps the layouts of paragraphs that did not change, so
// loading the same runs again would lay out nothing.
void BM_TextZone500With20Runs(benchmark::State& state) {
  ZoneProgram program;
  auto zone = TextZone::Create(program.stage->root(), "Dat");
  const plat::Value texts[] = {ProseRuns(500, 0, 20), ProseRuns(500, 0, 20, 2)};
  size_t turn = 0;
  for (auto _ : state) {
    zone->SetTextData(texts[turn++ % 2]);
    const int h = zone->GetHeightFor(kBoxWidth);
    zone->Scale(kBoxWidth, h);
    benchmark::DoNotOptimize(zone->GetTextfield()->textHeight());
  }
  bench::NameBaseline(state, "BM_PlainPango500");
}

void BM_PlainPango20000(benchmark::State& state) { PlainPango(state, Prose(20000, 400)); }

// Two texts of 2,000 runs loaded in turn (as above).
void BM_TextZoneLoad2000Runs(benchmark::State& state) {
  ZoneProgram program;
  auto zone = TextZone::Create(program.stage->root(), "Dat");
  zone->Scale(kBoxWidth, 100);
  const plat::Value texts[] = {ProseRuns(20000, 400, 2000), ProseRuns(20000, 400, 2000, 2)};
  size_t turn = 0;
  for (auto _ : state) {
    zone->SetTextData(texts[turn++ % 2]);
    const int h = zone->GetHeightFor(kBoxWidth);
    zone->Scale(kBoxWidth, h);
    benchmark::DoNotOptimize(zone->GetTextfield()->textHeight());
  }
  const size_t runs = zone->GetTextfield()->model().formats().runs().size();
  state.counters["runs"] = static_cast<double>(runs);
  bench::NameBaseline(state, "BM_PlainPango20000");
}

// A character typed by the player in the middle of the text: the field's edit, the zone's change
// handling and history point, the field laid out again and the zone measured and laid out again
// by its owner. Each character is taken back untimed with Backspace, as a player would.
void BM_TextZoneTypeOneIn5000(benchmark::State& state) {
  ZoneProgram program;
  auto zone = TextZone::Create(program.stage->root(), "Inp");
  zone->SetInput();
  zone->SetMultiline();
  zone->SetTextData(ProseRuns(5000, 400, 20));
  zone->Scale(kBoxWidth, zone->GetHeightFor(kBoxWidth));
  const int at = zone->GetTextfield()->length() / 2;
  zone->GetTextfield()->focus();
  for (auto _ : state) {
    zone->SetCaretIndex(at);
    auto start = std::chrono::steady_clock::now();
    program.stage->injectText("x");
    zone->Scale(kBoxWidth, zone->GetHeightFor(kBoxWidth));
    benchmark::DoNotOptimize(zone->GetTextfield()->textHeight());
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    program.stage->injectKeyDown(8);
    program.stage->injectKeyUp(8);
  }
  state.counters["history"] = static_cast<double>(zone->GetHistory().Size());
  bench::NameBaseline(state, "BM_PlainPango5000");
}

BENCHMARK(BM_PlainPango500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RichLayout500With20Runs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPango5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeOneIn5000Paragraphs)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeOneIn5000OneParagraph)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextZone500With20Runs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextZoneTypeOneIn5000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPango20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextZoneLoad2000Runs)->Unit(benchmark::kMicrosecond);

}  // namespace

KE_BENCHMARK_MAIN();
