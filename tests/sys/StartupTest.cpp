/*
 * Runs the game's start-up chain step by step and checks what each stage leaves behind. A recorder
 * replaces the later sections, so every step appends a line to one shared log, and the chain then
 * waits until the test itself reports the theme as ready or failed. That makes the state on either
 * side of the theme observable: resizes, failure messages, the top layer, the full-screen key and
 * the fade-in. Start must come before either theme callback is used, because only Start fills
 * them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fixture.h"
#include "plat/display/TextNode.h"

namespace {

using Steps = std::vector<std::string>;

// Writes each handler call into a log owned by the test. It holds a reference, so the log must
// outlive every call to Init and Update.
class RecordingHandler : public GameHandler {
 public:
  explicit RecordingHandler(Steps& log) : log_(log) {}
  void Init() override { log_.push_back("ITH.Init"); }
  void Update() override { log_.push_back("ITH.Update"); }

 private:
  Steps& log_;
};

// Start-up with every later section replaced by a recorder; the theme completes when the test
// says so.
struct Recorded : GameProgram {
  Steps log;
  // Both callbacks are empty until Start reaches LoadTheme; calling one earlier throws
  // std::bad_function_call.
  std::function<void()> themeReady;
  std::function<void(const std::string&)> themeFailed;

  explicit Recorded(int w = 720, int h = 960)
      : GameProgram(w, h, nullptr) {
    // The base gets no handler because the recorder needs the log, which exists only once the
    // members of this struct are built.
    KE::ITH = std::make_shared<RecordingHandler>(log);
    IM::StartupSteps& s = im().Startup;
    s.KeepInterfaceOptions = [this](const plat::Value& o) {
      log.push_back("options " + std::to_string(int(o.get("InterfaceSize").number())) +
                    " ITS=" + std::to_string(int(dat("ITS"))));
    };
    s.SetSpellCheckerLanguage = [this] {
      log.push_back("spell ITS=" + std::to_string(int(dat("ITS"))));
    };
    // Stores the callbacks instead of calling them, which holds start-up at the theme step until
    // the test goes on.
    s.LoadTheme = [this](std::function<void()> ready, std::function<void(const std::string&)> f) {
      log.push_back("theme");
      themeReady = std::move(ready);
      themeFailed = std::move(f);
    };
  }
};

// Follows the log through its lengths: 3 entries while the theme is pending, 5 once Init and the
// first Update have run, and 6 after one more resize. The metrics are computed once, so ITS is
// still 40 on a 1000 by 1000 stage.
TEST(Startup, StepsRunInOrderAndTheHandlerStartsWhenTheThemeIsReady) {
  Recorded p;
  p.Start("Android", "http://127.0.0.1:1");
  // Options are kept before the metrics exist; the spell checker comes after them.
  EXPECT_EQ(p.log, (Steps{"options 40 ITS=-1", "spell ITS=40", "theme"}));
  EXPECT_EQ(KE::DAT.get("Server").text(), "http://127.0.0.1:1");
  EXPECT_FALSE(KE::DAT.get("EmbdFont").boolean());
  EXPECT_FALSE(KE::DAT.get("DrawBounds").boolean());
  EXPECT_EQ(KE::DAT.get("FNT").text(), "verdana");
  EXPECT_EQ(KE::APP, p.start.get());
  // The three layers, lowest first, after the start object.
  const auto& kids = p.stage->root()->children();
  ASSERT_EQ(kids.size(), 4u);
  EXPECT_EQ(kids[1], p.im().GetBckCnt());
  EXPECT_EQ(kids[2], p.im().GetIntCnt());
  EXPECT_EQ(kids[3], p.im().GetTopCnt());
  EXPECT_TRUE(p.im().GetTopCnt()->visible());
  EXPECT_TRUE(p.im().GetTopCntSup()->pen().empty());  // nothing drawn until first scaled

  p.stage->injectResize(800, 600);  // before the theme: no layout pass
  EXPECT_EQ(p.log.size(), 3u);
  p.themeReady();
  EXPECT_EQ(p.log, (Steps{"options 40 ITS=-1", "spell ITS=40", "theme", "ITH.Init", "ITH.Update"}));
  p.stage->injectResize(1000, 1000);  // after it: a pass, and the metrics stay
  EXPECT_EQ(p.log.back(), "ITH.Update");
  EXPECT_EQ(p.log.size(), 6u);
  EXPECT_EQ(p.dat("ITS"), 40);
}

TEST(Startup, CloseAppEndsTheApplicationLoop) {
  Recorded p;
  p.Start();
  ASSERT_NE(KE::APP, nullptr);
  int frames = 0;
  // Counts the frames that really run: two before CloseApp, and none of the five asked for
  // afterwards.
  p.loop.addFrameListener([&] { ++frames; });
  p.loop.runFrames(2);
  KE::APP->CloseApp();
  EXPECT_TRUE(p.stage->exitRequested());
  p.loop.runFrames(5);  // the loop has been told to quit: nothing more runs
  EXPECT_EQ(frames, 2);
}

TEST(Startup, WithoutLaterSectionsTheChainStillRunsToTheHandler) {
  Steps log;
  GameProgram p(720, 960, std::make_shared<RecordingHandler>(log));
  // Default-constructed steps overwrite whatever the program had installed, so the chain has to
  // pass over each of them and still reach the handler.
  p.im().Startup = IM::StartupSteps{};  // a program without store, spell checker and theme
  p.Start();
  EXPECT_TRUE(p.im().ThemeReady());
  EXPECT_EQ(log, (Steps{"ITH.Init", "ITH.Update"}));
}

TEST(Startup, AThemeThatCannotBeDecodedIsLoggedAndShown) {
  Recorded p;
  p.Start();
  p.themeFailed("the icon library could not be decoded");
  EXPECT_EQ(p.log.back(), "theme");  // the handler never starts
  EXPECT_EQ(p.im().StartupFailure(), "the icon library could not be decoded");
  // The last child is drawn on top, so the message is looked for there.
  auto text = std::dynamic_pointer_cast<plat::TextNode>(p.stage->root()->children().back());
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->text().find("icon library"), std::string::npos);
  // And it is on screen: some pixels are no longer black.
  std::vector<uint32_t> px = p.stage->readFrame();
  size_t lit = 0;
  // The alpha byte is masked off because opaque black, 0xFF000000, would otherwise count as lit.
  for (uint32_t c : px) lit += (c & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 50u);
  p.stage->saveScreenshot(KE_BINARY_DIR "/startup_failure.png");  // to look at
}

// On a stage 200 pixels wide the message needs more than one line. The right edge is checked as x
// plus width, so the left margin counts too, and the end of the text must survive the wrapping.
TEST(Startup, AFailureMessageIsWrappedToTheStageWidth) {
  Recorded p(200, 300);
  p.Start();
  p.themeFailed("the default background could not be decoded: not a PNG");
  auto text = std::dynamic_pointer_cast<plat::TextNode>(p.stage->root()->children().back());
  ASSERT_NE(text, nullptr);
  EXPECT_GT(text->size().lines, 1);
  EXPECT_LE(text->x() + text->size().width, 200);
  EXPECT_NE(text->text().find("not a PNG"), std::string::npos);
}

TEST(Startup, ThemeAnsweringAfterIMIsGoneDoesNothing) {
  std::function<void()> ready;
  {
    Recorded p;
    p.Start();
    // The copy outlives the program, as a late answer from a loader would.
    ready = p.themeReady;
  }
  ready();  // must not touch the released interface manager
}

TEST(Startup, InterfaceOptionsAreStoredOnTheFirstStartOnlyAndNeverApplied) {
  // Both programs below use the same store, so it has to start empty; options left by an earlier
  // run would make the first start look like a later one.
  GameProgram::RemoveStore();
  {
    GameProgram first(720, 960);
    first.Start();
    EXPECT_EQ(first.im().GetLocalData("interfaceoptions").get("InterfaceSize").number(), 40);
  }
  GameProgram second(990, 990);
  second.Start();
  EXPECT_EQ(second.dat("ITS"), 52);  // fresh values for the new stage
  EXPECT_EQ(second.im().GetLocalData("interfaceoptions").get("InterfaceSize").number(), 40);
}

// The function gets the stage size at once and again on each resize while it is set. The interface
// layer is hidden for that time, and passing nullptr brings it back and ends the calls, so the
// count stays at 2 after the last resize.
TEST(TopLayer, ActivateCallsTheFunctionNowAndOnEveryPassUntilReleased) {
  Recorded p;
  p.Start();
  p.themeReady();
  std::vector<std::pair<double, double>> calls;
  p.im().ActivateTopCnt([&](double w, double h) { calls.emplace_back(w, h); });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(720.0, 960.0));
  EXPECT_FALSE(p.im().GetIntCnt()->visible());
  EXPECT_TRUE(p.im().GetTopCnt()->visible());
  EXPECT_EQ(p.im().GetTopCntSup()->bounds(nullptr).w, 720);
  p.stage->injectResize(500, 400);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], std::make_pair(500.0, 400.0));
  p.im().ActivateTopCnt(nullptr);
  EXPECT_TRUE(p.im().GetIntCnt()->visible());
  EXPECT_FALSE(p.im().GetTopCnt()->visible());
  p.stage->injectResize(600, 400);
  EXPECT_EQ(calls.size(), 2u);
}

TEST(TopLayer, BackdropIsWhiteAtAQuarter) {
  Recorded p(100, 100);
  p.Start();
  p.themeReady();
  p.im().ActivateTopCnt([](double, double) {});
  std::vector<uint32_t> px = p.stage->readFrame();
  // The pixel in the middle of the 100 by 100 frame, at row 50 and column 50. A quarter of 255 is
  // 63.75, hence 64 with a little room for rounding.
  const uint32_t c = px[50 * 100 + 50];  // white at 25 % over black
  EXPECT_NEAR(int((c >> 16) & 0xFF), 64, 2);
  EXPECT_NEAR(int(c & 0xFF), 64, 2);
}

// The toggles field is the full-screen state expected after the first F11 press.
struct FullScreenCase {
  const char* holder;
  bool toggles;
};

class FullScreenKey : public ::testing::TestWithParam<FullScreenCase> {};

TEST_P(FullScreenKey, F11TogglesOnlyOffAndroid) {
  Recorded p;
  p.Start(GetParam().holder);
  p.stage->injectKeyDown(122);
  EXPECT_EQ(p.stage->fullScreen(), GetParam().toggles);
  // Releasing the key makes the next key-down a new press. It switches full screen off again where
  // the first one switched it on, and changes nothing on Android.
  p.stage->injectKeyUp(122);
  p.stage->injectKeyDown(122);
  EXPECT_FALSE(p.stage->fullScreen());
  p.stage->injectKeyDown(121);  // F10: nothing
  EXPECT_FALSE(p.stage->fullScreen());
}

INSTANTIATE_TEST_SUITE_P(Holders, FullScreenKey,
                         ::testing::Values(FullScreenCase{"Android", false},
                                           FullScreenCase{"Desktop", true},
                                           FullScreenCase{"Browser", true}),
                         [](const ::testing::TestParamInfo<FullScreenCase>& info) {
                           return std::string(info.param.holder);
                         });

// After step n the cover's opacity is 1 - 0.08 * n. FadeInApp takes step 1 itself, giving 0.92;
// step 12 leaves 0.04, and step 13 would go below zero, so the fade ends there. The interface
// layer is cached only while the fade runs.
TEST(FadeIn, CoverFallsBy008PerFrameAndIsGoneAfter13Steps) {
  Recorded p(64, 48);
  p.Start();
  p.themeReady();
  p.im().FadeInApp();
  EXPECT_TRUE(p.im().Fading());
  EXPECT_TRUE(p.im().GetIntCnt()->cached());
  // This reference keeps the cover alive after the fade removes it, so its missing parent can be
  // checked at the end.
  const plat::NodeRef cover = p.stage->root()->children().back();
  EXPECT_NEAR(cover->alpha(), 0.92, 1e-9);
  EXPECT_EQ(cover->bounds(nullptr).w, 64);
  p.stage->injectResize(80, 60);
  p.loop.runFrames(1);
  EXPECT_NEAR(cover->alpha(), 0.84, 1e-9);
  EXPECT_EQ(cover->bounds(nullptr).w, 80);  // drawn again at the stage's current size
  p.loop.runFrames(10);                      // steps 3 to 12
  EXPECT_TRUE(p.im().Fading());
  EXPECT_NEAR(cover->alpha(), 0.04, 1e-9);
  p.loop.runFrames(1);  // step 13
  EXPECT_FALSE(p.im().Fading());
  EXPECT_FALSE(p.im().GetIntCnt()->cached());
  p.loop.runFrames(3);
  EXPECT_EQ(cover->parent(), nullptr);
}

}  // namespace
