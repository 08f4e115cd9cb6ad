// The text field on the headless stage: typing, keys, the input method and the clipboard
// through SDL, focus, links, the soft-keyboard notice, scrolling, rich text set at once,
// measures, the default format of an empty field, hostile input, drawn pixels.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/display/Stage.h"
#include "plat/display/TextField.h"

namespace plat {
namespace {

std::unique_ptr<Stage> Headless(int w = 320, int h = 200) {
  StageOptions o;
  o.headless = true;
  o.width = w;
  o.height = h;
  return Stage::Create(o);
}

uint32_t At(const std::vector<uint32_t>& px, int w, int x, int y) {
  return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

struct RecordingOpener : LinkOpener {
  std::vector<std::string> opened;
  bool open(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
};

// A field on a stage with a log of the field's own notices.
struct Bench {
  std::unique_ptr<Stage> stage = Headless();
  std::shared_ptr<TextField> field = TextField::Create();
  std::vector<std::string> log;
  explicit Bench(TextField::Kind kind = TextField::Kind::Input) {
    field->setKind(kind);
    field->setSize(200, 60);
    field->setPosition(10, 10);
    CharFormat f;
    f.size = 16;
    field->setDefaultFormat(f);
    stage->root()->addChild(field);
    for (const char* type : {TextField::Changed, TextField::FocusIn, TextField::FocusOut,
                             TextField::SoftKeyboardActivating}) {
      field->addListener(type, [this, type](Event&) { log.push_back(type); });
    }
  }
  void press(double x, double y, bool touch = false) {
    Point p = field->localToGlobal({x, y});
    stage->injectPointerDown(touch ? 1 : 0, p.x, p.y, touch);
    stage->injectPointerUp(touch ? 1 : 0, p.x, p.y, touch);
  }
  void key(int code, bool shift = false, bool control = false) {
    stage->injectKeyDown(code, shift, control);
    stage->injectKeyUp(code);
  }
  void pushSdl(const SDL_Event& ev) {
    SDL_Event copy = ev;
    SDL_PushEvent(&copy);
    stage->pumpEvents(0);
  }
};

TEST(TextField, TypingAndKeysEditTheFocusedInput) {
  Bench b;
  b.field->focus();
  EXPECT_TRUE(b.field->focused());
  b.stage->injectText("h\xC3\xA9llo");
  EXPECT_EQ(b.field->text(), "h\xC3\xA9llo");
  b.key(37);  // left
  b.key(8);   // backspace
  EXPECT_EQ(b.field->text(), "h\xC3\xA9lo");
  b.key(36);             // home
  b.key(39, true);       // shift+right selects "h"
  b.stage->injectText("H");
  EXPECT_EQ(b.field->text(), "H\xC3\xA9lo");
  b.key(35);  // end
  b.key(13);  // Enter in a single-line field types nothing
  EXPECT_EQ(b.field->text(), "H\xC3\xA9lo");
  b.field->setMultiline(true);
  b.key(13);
  b.stage->injectText("2");
  EXPECT_EQ(b.field->text(), "H\xC3\xA9lo\n2");
  EXPECT_EQ(b.field->numLines(), 2);
  b.key(90, false, true);  // Ctrl+Z
  EXPECT_EQ(b.field->text(), "H\xC3\xA9lo\n");
  b.key(89, false, true);  // Ctrl+Y
  EXPECT_EQ(b.field->text(), "H\xC3\xA9lo\n2");
  b.field->setUndoKeys(false);
  b.key(90, false, true);
  EXPECT_EQ(b.field->text(), "H\xC3\xA9lo\n2");
  int changes = static_cast<int>(std::count(b.log.begin(), b.log.end(), TextField::Changed));
  EXPECT_EQ(changes, 7);  // every user edit, undo and redo; none for caret moves
  b.field->setText("set");  // the program's change is no user edit
  EXPECT_EQ(std::count(b.log.begin(), b.log.end(), TextField::Changed), changes);
}

TEST(TextField, RestrictionAndMaximumApplyToTypingAndPasting) {
  Bench b;
  b.field->setRestrict("0-9");
  b.field->setMaxChars(4);
  b.field->focus();
  b.stage->injectText("1a2b3");
  EXPECT_EQ(b.field->text(), "123");
  SDL_SetClipboardText("x98765");
  b.key(86, false, true);  // Ctrl+V
  EXPECT_EQ(b.field->text(), "1239");
  b.stage->injectText("0");
  EXPECT_EQ(b.field->text(), "1239");
}

TEST(TextField, TheInputMethodComposesThroughSdl) {
  Bench b;
  b.field->focus();
  EXPECT_TRUE(SDL_IsTextInputActive());
  SDL_Event ev{};
  ev.type = SDL_TEXTEDITING;
  std::strcpy(ev.edit.text, "ni\xE2\x80\xA2");
  ev.edit.start = 2;
  b.pushSdl(ev);
  EXPECT_EQ(b.field->composition(), u"ni\u2022");
  EXPECT_EQ(b.field->text(), "");
  ev = {};
  ev.type = SDL_TEXTINPUT;
  std::strcpy(ev.text.text, "\xE4\xBD\xA0\xE5\xA5\xBD");
  b.pushSdl(ev);
  EXPECT_EQ(b.field->text(), "\xE4\xBD\xA0\xE5\xA5\xBD");
  EXPECT_TRUE(b.field->composition().empty());
  // Broken bytes from the input method are shown as replacement characters, never trusted.
  ev = {};
  ev.type = SDL_TEXTINPUT;
  std::strcpy(ev.text.text, "\xFF\xC0\xAF!");
  b.pushSdl(ev);
  EXPECT_EQ(b.field->model().text(), u"\u4F60\u597D\uFFFD\uFFFD\uFFFD!");
  ev = {};
  ev.type = SDL_TEXTEDITING;
  std::memset(ev.edit.text, 'x', sizeof ev.edit.text);  // no terminating zero
  b.pushSdl(ev);
  EXPECT_EQ(b.field->composition().size(), sizeof ev.edit.text);
  b.field->blur();
  EXPECT_FALSE(SDL_IsTextInputActive());
  EXPECT_TRUE(b.field->composition().empty());
}

TEST(TextField, FocusGoesWhenSomethingElseTakesIt) {
  Bench b;
  auto other = Node::Create();
  other->pen().fill(0xFFFFFF);
  other->pen().rect(0, 0, 50, 50);
  other->setPosition(250, 120);
  b.stage->root()->addChild(other);
  b.press(5, 5);
  EXPECT_TRUE(b.field->focused());
  EXPECT_EQ(b.stage->focus().get(), b.field.get());
  b.stage->injectPointerDown(0, 260, 130);  // a press elsewhere
  b.stage->injectPointerUp(0, 260, 130);
  EXPECT_FALSE(b.field->focused());
  EXPECT_EQ(b.stage->focus(), nullptr);
  b.field->focus();
  b.stage->setFocus(other);  // the program gives the focus away: seen on the next frame
  b.stage->frame();
  EXPECT_FALSE(b.field->focused());
  b.field->focus();
  b.field->removeFromParent();
  EXPECT_FALSE(b.field->focused());
  EXPECT_EQ(b.log, (std::vector<std::string>{TextField::FocusIn, TextField::FocusOut,
                                             TextField::FocusIn, TextField::FocusOut,
                                             TextField::FocusIn, TextField::FocusOut}));
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST(TextField, DraggingSelectsAndCopies) {
  Bench b(TextField::Kind::Display);
  b.field->setText("drag to select");
  auto r0 = *b.field->charBounds(0), r3 = *b.field->charBounds(3);
  Point from = b.field->localToGlobal({r0.x + 1, r0.y + 4});
  Point to = b.field->localToGlobal({r3.right() + 0.5, r3.y + 4});
  b.stage->injectPointerDown(0, from.x, from.y);
  b.stage->injectPointerMove(0, to.x, to.y);
  b.stage->injectPointerMove(0, 300, 190);  // outside the field: still followed
  b.stage->injectPointerMove(0, to.x, to.y);
  b.stage->injectPointerUp(0, to.x, to.y);
  EXPECT_EQ(b.field->selectionBegin(), 0);
  EXPECT_EQ(b.field->selectionEnd(), 4);
  b.key(67, false, true);  // Ctrl+C
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "drag");
  SDL_free(clip);
  b.key(88, false, true);  // Ctrl+X does nothing in a display field
  EXPECT_EQ(b.field->text(), "drag to select");
}

TEST(TextField, PasswordsAreNeitherCopiedNorCut) {
  Bench b;
  b.field->setPassword(true);
  b.field->focus();
  b.stage->injectText("hunter2");
  SDL_SetClipboardText("before");
  b.key(65, false, true);  // Ctrl+A
  b.key(67, false, true);
  b.key(88, false, true);
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "before");
  SDL_free(clip);
  EXPECT_EQ(b.field->text(), "hunter2");
}

TEST(TextField, LinksReportEventsAndOpenOnlyWebAddresses) {
  Bench b(TextField::Kind::Display);
  auto opener = std::make_shared<RecordingOpener>();
  b.field->setLinkOpener(opener);
  b.field->setSize(300, 30);
  b.field->setText("ev web bad");
  CharFormat ev = b.field->defaultFormat(), web = ev, bad = ev;
  ev.url = "event:payload=1";
  web.url = "https://example.org/a;b";
  web.target = "_blank";
  bad.url = "javascript:alert(1)";
  b.field->setFormat(0, 2, ev);
  b.field->setFormat(3, 6, web);
  b.field->setFormat(7, 10, bad);
  std::vector<std::string> payloads;
  b.field->addListener(TextField::LinkActivated, [&](Event& e) {
    payloads.push_back(static_cast<TextFieldLinkEvent&>(e).payload);
  });
  for (int i : {0, 4, 8}) {
    Rect r = *b.field->charBounds(i);
    b.press(r.x + r.w / 2, r.y + r.h / 2);
  }
  b.press(290, 20);  // past the text: no link
  EXPECT_EQ(payloads, std::vector<std::string>{"payload=1"});
  EXPECT_EQ(opener->opened, std::vector<std::string>{"https://example.org/a;b"});
}

TEST(LinkOpener, OnlyWebAddressesBecomeOneArgument) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.org/x?a=1&b=2", true}, {"HTTP://example.org", true},
      {"http://", false},                      {"https:///path", false},
      {"file:///etc/passwd", false},           {"javascript:alert(1)", false},
      {"-h", false},                           {"http://a b", false},
      {"http://a\nb", false},                  {"event:x", false},
  };
  for (auto [url, ok] : cases) {
    auto args = BrowserLinkOpener::Arguments("xdg-open", url);
    EXPECT_EQ(!args.empty(), ok) << url;
    if (ok) {
      EXPECT_EQ(args, (std::vector<std::string>{"xdg-open", url}));
    }
  }
  EXPECT_FALSE(LinkOpener::IsWebAddress("http://" + std::string(9000, 'a')));
}

TEST(LinkOpener, TheProgramGetsTheAddressVerbatimWithoutAShell) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("link-opener-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path script = dir / "opener", out = dir / "args";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                        << out.string() << ".tmp\"\nmv \"" << out.string() << ".tmp\" \""
                        << out.string() << "\"\n";
  chmod(script.c_str(), 0700);
  const std::string url = "https://example.org/;touch${IFS}" + (dir / "pwned").string() + "&x=`id`";
  ASSERT_TRUE(BrowserLinkOpener(script.string()).open(url));
  for (int i = 0; i < 500 && !fs::exists(out); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the opener runs on its own
  }
  std::ifstream in(out);
  std::string line;
  std::vector<std::string> args;
  while (std::getline(in, line)) args.push_back(line);
  EXPECT_EQ(args, std::vector<std::string>{url});
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(BrowserLinkOpener(script.string()).open("file:///etc/passwd"));
  fs::remove_all(dir);
}

TEST(TextField, TouchHoldersAreToldBeforeTheKeyboardRises) {
  Bench b;
  b.field->setTouchMode(true);
  b.press(5, 5);
  EXPECT_EQ(b.log, (std::vector<std::string>{TextField::SoftKeyboardActivating, TextField::FocusIn}));
  b.field->blur();
  b.log.clear();
  // An owner that edits elsewhere prevents it: no focus, no keyboard.
  ListenerId id = b.field->addListener(TextField::SoftKeyboardActivating, [](Event& e) {
    static_cast<SoftKeyboardEvent&>(e).preventDefault();
  });
  b.press(5, 5);
  EXPECT_FALSE(b.field->focused());
  EXPECT_FALSE(b.field->requestSoftKeyboard());
  EXPECT_EQ(b.log, (std::vector<std::string>{TextField::SoftKeyboardActivating,
                                             TextField::SoftKeyboardActivating}));
  b.field->removeListener(id);
  b.log.clear();
  b.field->setTouchMode(false);
  b.press(5, 5, true);  // a finger on a keyboard holder tells too
  EXPECT_EQ(b.log, (std::vector<std::string>{TextField::SoftKeyboardActivating, TextField::FocusIn}));
  b.field->blur();
  b.log.clear();
  b.press(5, 5);  // the mouse does not
  EXPECT_EQ(b.log, std::vector<std::string>{TextField::FocusIn});
}

TEST(TextField, ScrollsToKeepTheCaretInView) {
  Bench b;
  b.field->setMultiline(true);
  b.field->setSize(200, 50);  // about two lines of 16 px text
  int scrolls = 0;
  b.field->addListener(TextField::Scrolled, [&](Event&) { ++scrolls; });
  b.field->focus();
  for (int i = 0; i < 6; ++i) b.stage->injectText(i ? "\nline" : "line");
  EXPECT_EQ(b.field->numLines(), 6);
  EXPECT_EQ(b.field->scrollLine(), b.field->maxScrollLine());
  EXPECT_GE(b.field->maxScrollLine(), 3);
  EXPECT_GT(scrolls, 0);
  Rect caret = b.field->caretBounds();
  EXPECT_GE(caret.y, 0);
  EXPECT_LE(caret.bottom(), 50);
  b.key(36, false, true);  // Ctrl+Home
  EXPECT_EQ(b.field->scrollLine(), 0);
  b.stage->injectWheel(15, 15, -1);  // towards the user: down
  EXPECT_EQ(b.field->scrollLine(), std::min(3, b.field->maxScrollLine()));
  b.field->setScrollLine(1 << 30);
  EXPECT_EQ(b.field->scrollLine(), b.field->maxScrollLine());
  auto r = b.field->charBounds(0);  // scrolled away: above the box
  ASSERT_TRUE(r);
  EXPECT_LT(r->y, 0);
}

// A long rich text of 20,000 runs in 500 paragraphs, set at once: every run keeps its format and
// the text is laid out once (as many paragraph layouts as a fresh layout of it makes).
TEST(TextField, RichTextGoesInWithItsFormatsAndIsLaidOutOnce) {
  Bench b;
  b.field->setWordWrap(true);
  b.field->setText("an earlier text");
  b.stage->draw();
  constexpr int kRuns = 20000;
  std::u16string text;
  FormatRuns formats;
  for (int k = 0; k < kRuns; ++k) {
    std::u16string piece = k % 40 == 39 ? u"end\n" : u"word ";
    text += piece;
    CharFormat f = b.field->defaultFormat();
    f.bold = k % 2 == 1;
    f.size = 12 + k % 5;
    f.color = static_cast<uint32_t>(k);
    formats.append(static_cast<int>(piece.size()), f);
  }
  const uint64_t before = b.field->layout().paragraphsMade();
  b.field->setRichText(text, formats);
  b.field->textHeight();
  b.field->caretBounds();
  b.stage->draw();
  const uint64_t made = b.field->layout().paragraphsMade() - before;
  RichLayout fresh;
  fresh.update(b.field->model().displayText(), formats, b.field->defaultFormat(),
               b.field->boxWidth() - 2 * TextField::kGutter, true);
  EXPECT_EQ(made, fresh.paragraphsMade());
  ASSERT_EQ(b.field->model().formats().runs().size(), static_cast<size_t>(kRuns));
  for (const FormatRuns::Run& r : formats.runs()) {
    ASSERT_EQ(b.field->formatAt(r.start), r.format) << r.start;
    ASSERT_EQ(b.field->formatAt(r.end - 1), r.format) << r.end;
  }
  EXPECT_EQ(b.field->length(), static_cast<int>(text.size()));
}

// At the box's own width the field's layout answers a measure: nothing is laid out on the side,
// and a text not laid out yet is laid out once for the measure and the drawing both.
TEST(TextField, MeasuringAtTheBoxWidthUsesTheFieldsLayout) {
  Bench b;
  b.field->setWordWrap(true);
  b.field->setText("a text of several words that wraps in the box\nand another paragraph");
  b.stage->draw();
  uint64_t made = b.field->layout().paragraphsMade();
  const LayoutSize m = b.field->measureFor(b.field->boxWidth());
  EXPECT_EQ(b.field->layout().paragraphsMade(), made);
  EXPECT_EQ(m.width, b.field->textWidth());
  EXPECT_EQ(m.height, b.field->textHeight());
  EXPECT_EQ(m.lines, b.field->numLines());
  EXPECT_GT(m.lines, 2);

  b.field->setText("first new paragraph\nsecond new paragraph\nthird new one");
  made = b.field->layout().paragraphsMade();
  FormatChange bigger;
  bigger.size = 20;
  b.field->changeFormat(0, b.field->length(), bigger);  // laid out when next needed
  b.field->measureFor(b.field->boxWidth());
  b.stage->draw();
  EXPECT_EQ(b.field->layout().paragraphsMade(), made + 3) << "one layout of each paragraph";

  made = b.field->layout().paragraphsMade();
  const LayoutSize narrow = b.field->measureFor(60);
  EXPECT_GT(narrow.lines, b.field->numLines());
  EXPECT_EQ(b.field->layout().paragraphsMade(), made + 3) << "another width on the side";
}

// An empty field's line is laid out in the default format: a new one shows at once (the caret
// takes its height), and the field is drawn again.
TEST(TextField, ANewDefaultFormatReachesAnEmptyFieldsCaret) {
  Bench b;
  b.field->focus();
  b.stage->draw();
  const double small = b.field->caretBounds().h;
  CharFormat big = b.field->defaultFormat();
  big.size = 40;
  b.field->setDefaultFormat(big);
  EXPECT_TRUE(b.field->dirty());
  EXPECT_NEAR(b.field->caretBounds().h, small * 40 / 16, 1);
  EXPECT_NEAR(b.field->lineMetrics(0).height(), small * 40 / 16, 1);
  b.stage->draw();
  b.field->setDefaultFormat(big);
  EXPECT_FALSE(b.field->dirty()) << "the same format changes nothing";
  b.stage->injectText("x");
  EXPECT_NEAR(b.field->caretBounds().h, small * 40 / 16, 1) << "typed text takes it too";
}

TEST(TextField, HostileValuesAreClamped) {
  Bench b;
  b.field->setText(std::string(EditableText::kMaxLength + 10, 'w'));
  EXPECT_EQ(b.field->length(), EditableText::kMaxLength);
  b.field->setSize(std::nan(""), -5);
  EXPECT_EQ(b.field->boxWidth(), 0);
  b.field->setSize(1e300, 1e300);
  b.field->setText("short");
  b.field->setSelection(-1 << 30, 1 << 30);
  EXPECT_EQ(b.field->selectionBegin(), 0);
  EXPECT_EQ(b.field->selectionEnd(), 5);
  EXPECT_FALSE(b.field->charBounds(1 << 30));
  EXPECT_EQ(b.field->caretIndexAt(-1e308, 1e308), 0);
  EXPECT_EQ(b.field->caretIndexAt(1e308, -1e308), 5);
  EXPECT_EQ(b.field->caretIndexAt(std::nan(""), 3), 0);
  b.field->replaceText(100, -100, "!");
  EXPECT_EQ(b.field->text(), "short!");
  b.field->setScrollX(std::nan(""));
  EXPECT_EQ(b.field->scrollX(), 0);
  b.field->lineMetrics(-7);
  b.field->lineMetrics(1 << 30);
  b.field->setSize(200, 60);
  b.stage->injectWheel(15, 15, std::numeric_limits<double>::infinity());
  b.stage->draw();
}

// The drawn field: background, border, two colours of text on two lines, the selection and
// the caret; what overflows the box is clipped. The picture is kept as a PNG to look at.
TEST(TextField, DrawsTextSelectionAndCaretInsideItsBox) {
  auto stage = Headless(240, 120);
  stage->setBackground(0x202020);
  auto field = TextField::Create();
  field->setKind(TextField::Kind::Input);
  field->setPosition(20, 20);
  field->setSize(200, 50);
  field->setBackground(0xFFFFFF);
  field->setBorder(0x3366CC);
  field->setMultiline(true);
  field->setWordWrap(true);
  CharFormat f;
  f.size = 18;
  f.color = 0x000000;
  field->setDefaultFormat(f);
  stage->root()->addChild(field);
  field->setText("Hover racing\nfast and far\nclipped line");
  FormatChange red;
  red.color = 0xCC0000;
  red.bold = true;
  field->changeFormat(0, 5, red);
  field->focus();
  field->setSelection(13, 17);
  stage->draw();
  const std::string path = std::string(KE_BINARY_DIR) + "/text_field.png";
  stage->saveScreenshot(path);
  EXPECT_TRUE(std::filesystem::exists(path));
  auto px = stage->readFrame();
  EXPECT_EQ(At(px, 240, 10, 10), 0xFF202020u);      // outside the box
  EXPECT_EQ(At(px, 240, 20, 20), 0xFF3366CCu);      // the border
  EXPECT_EQ(At(px, 240, 218, 40), 0xFFFFFFFFu);     // the background right of the text
  EXPECT_EQ(At(px, 240, 100, 90), 0xFF202020u);     // the third line is clipped away
  // Red ink in "Hover", black ink in "racing", the selection's blue on the second line.
  int red_ = 0, black = 0, blue = 0;
  for (int y = 22; y < 70; ++y) {
    for (int x = 22; x < 218; ++x) {
      uint32_t c = At(px, 240, x, y);
      int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, bl = c & 0xFF;
      if (y < 44 && x < 80 && r > 150 && g < 80 && bl < 80) ++red_;
      if (y < 44 && x > 90 && r < 60 && g < 60 && bl < 60) ++black;
      if (y > 44 && bl > 200 && r < 220 && r > 100) ++blue;
    }
  }
  EXPECT_GT(red_, 20);
  EXPECT_GT(black, 20);
  EXPECT_GT(blue, 50);
  // The caret: a dark column at the selection's end on the second line.
  Rect caret = field->caretBounds();
  int cx = 20 + static_cast<int>(caret.x), cy = 20 + static_cast<int>(caret.y + caret.h / 2);
  EXPECT_LT((At(px, 240, cx, cy) >> 16) & 0xFF, 80u);
}

}  // namespace
}  // namespace plat
