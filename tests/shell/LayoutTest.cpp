// The shell's screen: the background and the logo drawn once the pictures are there and again
// only for a new stage size, the main host centred below the top strip, and the application
// menu at the strip's right end with its entries.
#include <cmath>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "cmp/Kit.h"

namespace {

using shelltest::ShellProgram;

class Layout : public ShellProgram {
 protected:
  // Delivers the decode under way, and only that one.
  void DeliverOne() {
    ASSERT_EQ(KH::PendingImageDecodes(), 1u);
    KH::WaitForImageDecodes();
    loop.runPending();
  }
  static std::string Box(const plat::Node& n) {
    const plat::Rect r = n.bounds(nullptr);
    return std::to_string(std::lround(r.x)) + "," + std::to_string(std::lround(r.y)) + " " +
           std::to_string(std::lround(r.w)) + "x" + std::to_string(std::lround(r.h));
  }
  static std::string Box(double x, double y, double w, double h) {
    return std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y)) + " " +
           std::to_string(std::lround(w)) + "x" + std::to_string(std::lround(h));
  }
};

TEST_F(Layout, NothingIsDrawnBeforeThePicturesThenTheBackgroundOncePerStageSize) {
  Start();
  KE::ITM->Resize();
  EXPECT_TRUE(shell->GetIntBck()->pen().empty());
  EXPECT_TRUE(shell->GetIntBckLogo()->pen().empty());
  EXPECT_TRUE(shell->GetIntMenBck()->pen().empty());
  DeliverOne();
  ASSERT_TRUE(shell->GetBackgroungBmd());
  if (!shell->GetLogoBmd()) {  // as a rule: the next decodes take longer than the delivery
    KE::ITM->Resize();
    EXPECT_TRUE(shell->GetIntBck()->pen().empty()) << "no background without the logo";
    EXPECT_EQ(shell->GetBackgroundDraws(), 0);
  }
  DeliverDecodes();  // the frame and the logo: "Loading..." comes, and with it a layout
  ASSERT_EQ(Message(), "Loading...");
  EXPECT_EQ(shell->GetBackgroundDraws(), 1);
  const int its = kit::ITS();
  const double iof = kit::IOF();
  EXPECT_EQ(Box(*shell->GetIntBck()), Box(0, 0, 1280, 720));
  EXPECT_EQ(Box(*shell->GetIntBckLogo()), Box(iof, iof, 10 * its, its));
  EXPECT_EQ(Box(*shell->GetIntMenBck()), Box(0, 0, 1280, kit::Cut(its + 2 * iof)));

  // Layouts at the same size draw nothing again; a new size does.
  KE::ITM->Resize();
  host().Update();
  KE::ITM->Resize();
  EXPECT_EQ(shell->GetBackgroundDraws(), 1);
  stage->injectResize(1000, 700);
  EXPECT_EQ(shell->GetBackgroundDraws(), 2);
  EXPECT_EQ(Box(*shell->GetIntBck()), Box(0, 0, 1000, 700));
  KE::ITM->Resize();
  EXPECT_EQ(shell->GetBackgroundDraws(), 2);
}

TEST_F(Layout, TheHostIsCentredAcrossTheStageAndInTheRoomBelowTheStrip) {
  Start();
  RunToReady();
  struct Size {
    int w, h;
  };
  const Size sizes[] = {{1280, 720}, {1024, 768}, {720, 1280}, {480, 800}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    stage->injectResize(s.w, s.h);
    const int its = kit::ITS();
    const double iof = kit::IOF();
    const double strip = its + 2 * iof;
    const int w = host().GetSize().W, h = host().GetSize().H;
    EXPECT_EQ(w, std::min<int>(kit::Cut(s.w - 6 * iof), host().GetOptimalWidth()));
    EXPECT_LE(h, s.h - its - 8 * iof) << "the host keeps its room";
    // Equal margins left and right, and above and below within the room under the strip,
    // but for the fraction that placing on whole pixels cuts.
    const double left = host().x(), right = s.w - left - w;
    EXPECT_LT(std::abs(left - right), 2) << left << " " << right;
    const double above = host().y() - strip, below = s.h - host().y() - h;
    EXPECT_LT(std::abs(above - below), 2) << above << " " << below;
    EXPECT_GE(above, 0) << "below the strip";
  }
}

struct HolderCase {
  const char* holder;
  std::vector<std::string> entries;
};

TEST_F(Layout, TheMenuButtonWaitsForTheStartUpAndHidesWhileABoxShows) {
  const HolderCase cases[] = {{"Desktop", {"Volume"}}, {"Android", {"Volume", "Close"}}};
  for (const HolderCase& c : cases) {
    SCOPED_TRACE(c.holder);
    shelltest::ShellOptions o;
    o.holderType = c.holder;
    Start(o);
    RunUntil([this] { return shell->GetAssetsReady() || shell->Failed(); });
    EXPECT_FALSE(MenuButtonShown()) << "hidden until the start-up ends";
    RunToReady();
    ASSERT_TRUE(MenuButtonShown());
    EXPECT_EQ(shell->GetMenBut()->GetItems(), c.entries);

    // At the strip's right end, in a hole of the strip.
    const int its = kit::ITS();
    const double iof = kit::IOF();
    const int bw = shell->GetMenBut()->GetOptimalWidth();
    EXPECT_EQ(shell->GetMenBut()->x(), kit::Cut(1280 - bw - iof));
    EXPECT_EQ(shell->GetMenBut()->y(), kit::Cut(iof));
    EXPECT_EQ(shell->GetMenBut()->GetWidth(), bw);
    const double midY = iof + its / 2.0;
    EXPECT_FALSE(shell->GetIntMenBck()->hitTestPoint(1280 - iof - bw / 2.0, midY));
    EXPECT_TRUE(shell->GetIntMenBck()->hitTestPoint(1280 - iof - bw - its, midY));

    // Each modal box hides it, and it comes back when the box goes.
    host().DisplayLoader("Working...", nullptr);
    EXPECT_FALSE(MenuButtonShown()) << "under a loader";
    EXPECT_TRUE(shell->GetIntMenBck()->hitTestPoint(1280 - iof - bw / 2.0, midY)) << "no hole";
    host().RemoveLoader();
    EXPECT_TRUE(MenuButtonShown());
    host().DisplayMessage("A message");
    EXPECT_FALSE(MenuButtonShown()) << "under a message";
    host().RemoveMessage();
    host().DisplayAcknowledge([] {}, "Noted");
    EXPECT_FALSE(MenuButtonShown()) << "under an acknowledge box";
    Press(*host().GetAcknowledge()->GetButton("men"), "Ok");
    EXPECT_TRUE(MenuButtonShown());

    if (std::string(c.holder) == "Android") {
      PressMenu("Close");
      EXPECT_TRUE(stage->exitRequested()) << "Close ends the application";
    }
    Stop();
  }
}

}  // namespace
