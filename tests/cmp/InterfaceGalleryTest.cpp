// Pictures of the screen host at two interface sizes, over the game's default background, each
// host in its frame ring, saved under the build folder's test-output/cmp for a person to look at:
//   interface-menus-its<N>.png  a form menu with a button row of three labels, a custom menu,
//                               the same module in a host too narrow for it, an info box
//   interface-boxes-its<N>.png  a message, a loader with text, bar and "Cancel", an acknowledge
//                               box, a question, its confirmation
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InterfaceFixture.h"
#include "cmp/scr/CustomMenu.h"
#include "cmp/scr/LoaderBar.h"
#include "cmp/scr/MenuModule.h"
#include "cmp/sub/Frame.h"

using kittest::HostProgram;
using kittest::ItsName;

namespace {

// A panel with a framed note and a bar, as a game menu might show.
class NoteModule : public MenuModule {
 public:
  std::string GetTitle() override { return "Season 3"; }
  void Init() override {
    Note = std::make_shared<TextZone>("Dat", true);
    Note->SetAlignment(1);
    Note->SetText("Six races, three laps each. The best time of each race counts.");
    addChild(Note);
    Strip = std::make_shared<Frame>("MenSupMedium");
    addChild(Strip);
  }
  int32_t Scale(int32_t w, int32_t h) override {
    const int32_t its = kit::ITS();
    const int32_t noteH = Note->GetHeightFor(w);
    Note->Scale(w, noteH);
    Strip->Move(its / 2, noteH + its / 4);
    Strip->Scale(w - its, its / 2);
    return std::min(h, noteH + its);
  }
  std::optional<double> GetDefaultWidth() override { return 9; }
  std::optional<double> GetMinimumWidth() override { return 6; }

 private:
  std::shared_ptr<TextZone> Note;
  std::shared_ptr<Frame> Strip;
};

class HostGallery : public HostProgram, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    StartProgram(1400, 900);
    UseAllMetrics(GetParam());
    background = plat::Node::Create();
    im().GetBckCnt()->addChild(background);
    im().DrawBackground(*background, stage->width(), stage->height());
    root = plat::Node::Create();
    layer()->addChild(root);
    ring = std::make_shared<plat::Pixels>(300, 200);
    for (int y = 0; y < ring->height(); ++y) {
      for (int x = 0; x < ring->width(); ++x) {
        ring->at(x, y) =
            0xFF000000u | (uint32_t(40 + x / 2) << 16) | (uint32_t(60 + y / 2) << 8) | 0xC0u;
      }
    }
  }
  void TearDown() override {
    hosts.clear();
    HostProgram::TearDown();
  }

  // A host at (x, y) whose owner gives it at most `roomW` x `roomH`.
  std::shared_ptr<Interface> Host(double x, double y, int32_t roomW, int32_t roomH) {
    auto host = std::make_shared<Interface>();
    root->addChild(host);
    host->SetFrame(ring);
    Interface* raw = host.get();
    auto layOut = [raw, x, y, roomW, roomH] {
      raw->Scale(std::min(raw->GetOptimalWidth(), roomW), roomH);
      raw->Move(x, y);
    };
    host->addListener(Interface::ChangeEvent, [layOut](plat::Event&) { layOut(); });
    layOut();
    hosts.push_back(host);
    return host;
  }
  // Where the next host goes: past this one's right edge, both rings and a gap.
  double After(const Interface& host) const { return host.x() + host.GetWidth() + 2 * kit::ITS(); }
  double Below(const Interface& host) const { return host.y() + host.GetHeight() + 2 * kit::ITS(); }

  plat::NodeRef background, root;
  std::shared_ptr<plat::Pixels> ring;
  std::vector<std::shared_ptr<Interface>> hosts;
};

TEST_P(HostGallery, Menus) {
  const int its = GetParam();
  const double gap = its;
  auto form = Host(gap, gap, 12 * its, 14 * its);
  std::shared_ptr<Form> f = form->AddFormMenu("Log in", nullptr, std::string("Done"), 10, nullptr,
                                              {"Help", "New account"});
  f->AddTextZone("intro", "Enter the e-mail address and password of your account.");
  f->AddInput("mail", "E-mail", std::string("ann@example.org"));
  f->AddChecker("keep", "Keep me logged in", true);
  form->Update();

  auto custom = Host(After(*form), gap, 12 * its, 10 * its);
  custom->AddCustomMenu(std::make_shared<NoteModule>());

  auto narrow = Host(After(*custom), gap, 6 * its, 10 * its);
  narrow->AddCustomMenu(std::make_shared<NoteModule>());

  auto info = Host(gap, std::max(Below(*form), Below(*custom)), 12 * its, 12 * its);
  info->DisplayInfo("Gallery",
                    {{"text", "Hold the left and right keys to steer."}, {"icon", "Volume"}});

  SaveGalleryPage(*root, "interface-menus-its" + std::to_string(its) + ".png");
}

TEST_P(HostGallery, Boxes) {
  const int its = GetParam();
  const double gap = its;
  auto message = Host(gap, gap, 12 * its, 10 * its);
  message->DisplayMessage("Connecting to the game server");

  auto loader = Host(After(*message), gap, 12 * its, 10 * its);
  loader->DisplayLoader("Downloading the track", [] {});
  loader->SetLoaderProgress(0.6);

  auto ack = Host(After(*loader), gap, 12 * its, 10 * its);
  ack->AddFormMenu("Under the box");
  ack->DisplayAcknowledge(nullptr, "Your run was saved. It now counts for the season.");

  const double row2 = std::max({Below(*message), Below(*loader), Below(*ack)});
  auto question = Host(gap, row2, 12 * its, 10 * its);
  question->DisplayQuestion(nullptr, "Leave the race?");

  auto confirm = Host(After(*question), row2, 12 * its, 10 * its);
  confirm->DisplayQuestion(nullptr, "Delete this ghost?", true);
  // Its "Yes" turns it into the confirmation.
  Press(confirm->GetQuestion(), "Yes");
  ASSERT_TRUE(confirm->QuestionIsConfirming());

  SaveGalleryPage(*root, "interface-boxes-its" + std::to_string(its) + ".png");
}

INSTANTIATE_TEST_SUITE_P(TwoInterfaceSizes, HostGallery, ::testing::Values(25, 40), ItsName);

}  // namespace
