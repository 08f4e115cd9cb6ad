/*
 * Exercises image loading, loader events and file picking against an event loop that the tests
 * turn by hand. Requests return first and their callbacks come later, so a test starts the work,
 * waits for the decode, runs the loop and then looks at what the callbacks captured. The code
 * under test reaches the fixture's loop through the global KE::LOOP. Callbacks hold test locals by
 * reference, so a test has to bring its requests to an end before it returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ImageFixtures.h"
#include "KE.h"
#include "KH.h"
#include "cmp/vrt/ILoader.h"
#include "plat/image/FileChooser.h"
#include "plat/loop/Loop.h"

using plat::Value;

namespace {

// Gives each test a fresh loop, as the framework builds a new fixture object per test. KE::LOOP
// points at a member, so it is valid only between SetUp and TearDown.
class WithLoop : public ::testing::Test {
 protected:
  void SetUp() override { KE::LOOP = &loop; }
  void TearDown() override {
    KH::WaitForImageDecodes();
    loop.runPending();
    KE::LOOP = nullptr;
  }
  // Runs the loop until every decode has been delivered.
  void settle() {
    // A delivered callback may start another decode, so waiting and delivering alternate until the
    // count is zero. The limit of 100 turns a count that stays up into a failed expectation.
    for (int i = 0; i < 100 && KH::PendingImageDecodes() > 0; ++i) {
      KH::WaitForImageDecodes();
      loop.runPending();
    }
    loop.runPending();
  }
  plat::Loop loop{plat::Loop::Clock::Virtual};
};

plat::BytesRef Png(int w, int h) { return plat::Bytes::Make(plat::EncodePng(fixtures::Pattern(w, h))); }

}  // namespace

using LoadImage = WithLoop;
using Loader = WithLoop;
using Files = WithLoop;

// Decodes of such different sizes may finish in another order than they were started. The key
// travels with its request, so a mix-up would show as a key with the wrong size.
TEST_F(LoadImage, EachCallbackGetsItsOwnImageAndValue) {
  std::map<std::string, std::pair<int, int>> got;
  for (auto [key, size] : {std::pair{"big", 300}, {"small", 2}, {"mid", 40}}) {
    KH::LoadImage(Png(size, size), [&got](KH::Bitmap b, const Value& d) {
      got[d.text()] = {b->width(), b->height()};
    }, key);
  }
  EXPECT_TRUE(got.empty()) << "nothing is delivered inside LoadImage";
  // A decode counts as pending until its callback has been delivered, even if the pixels are
  // ready; otherwise this 3 would depend on timing.
  EXPECT_EQ(KH::PendingImageDecodes(), 3u);
  settle();
  EXPECT_EQ(got["big"], std::make_pair(300, 300));
  EXPECT_EQ(got["small"], std::make_pair(2, 2));
  EXPECT_EQ(got["mid"], std::make_pair(40, 40));
  EXPECT_EQ(KH::PendingImageDecodes(), 0u);
}

TEST_F(LoadImage, DataIsPassedOnlyWhenItIsSet) {
  struct Case {
    Value data;
    // Success passes on whatever is not null, while failure passes on only what counts as true: 0
    // and false reach the first callback but not the second.
    bool okGetsData, failGetsData;
  } cases[] = {{Value(0), true, false}, {Value(nullptr), false, false}, {Value("key"), true, true},
               {Value(""), true, false}, {Value(false), true, false}, {Value(7), true, true}};
  for (const Case& c : cases) {
    // A default Value is absent, so these stay absent if a callback runs without data. The failed
    // flag tells that apart from a callback that did not run.
    Value okData, failData;
    bool failed = false;
    KH::LoadImage(Png(1, 1), [&](KH::Bitmap, const Value& d) { okData = d; }, c.data);
    KH::LoadImage(plat::Bytes::FromText("junk"), nullptr, c.data,
                  [&](const Value& d) { failData = d, failed = true; });
    settle();
    EXPECT_EQ(!okData.isAbsent(), c.okGetsData);
    EXPECT_TRUE(failed);
    EXPECT_EQ(!failData.isAbsent(), c.failGetsData);
  }
}

TEST_F(LoadImage, TheCopyBelongsToTheCaller) {
  KH::Bitmap first, second;
  plat::BytesRef bytes = Png(4, 4);
  KH::LoadImage(bytes, [&](KH::Bitmap b, const Value&) { first = b; });
  KH::LoadImage(bytes, [&](KH::Bitmap b, const Value&) { second = b; });
  settle();
  ASSERT_TRUE(first && second);
  first->fill(0);
  // Drawn over a transparent bitmap: fully transparent pixels come out transparent black.
  plat::Pixels want = fixtures::Pattern(4, 4);
  for (uint32_t& p : want.pixels())
    if ((p >> 24) == 0) p = 0;
  EXPECT_EQ(*second, want);
}

TEST_F(Loader, FlushingDropsTheContentUnlessDisabled) {
  for (bool keep : {false, true}) {
    ILoader l;
    if (keep) l.DisableFlushing();
    int completes = 0, fails = 0;
    std::shared_ptr<plat::Pixels> inside;
    l.addListener("OnComplete", [&](plat::Event&) {
      ++completes;
      // Holding the shared pointer keeps the pixels alive after the loader has let go of them, so
      // the size can still be read below.
      inside = l.GetBitmapData();
    });
    l.addListener("OnFailed", [&](plat::Event&) { ++fails; });
    l.LoadBytes(Png(5, 3));
    l.CurrentLoader()->waitForDecode();
    loop.runPending();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(fails, 0);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->width(), 5);
    EXPECT_EQ(l.GetProgress(), 1);
    EXPECT_EQ(l.GetBitmapData() != nullptr, keep);
    EXPECT_EQ(l.GetSwf() != nullptr, keep);
  }
}

TEST_F(Loader, AFailedLoadFailsOnceAndKeepsNothing) {
  ILoader l;
  // With flushing off, missing content at the end can only come from the failure.
  l.DisableFlushing();
  int completes = 0, fails = 0;
  l.addListener("OnComplete", [&](plat::Event&) { ++completes; });
  l.addListener("OnFailed", [&](plat::Event&) { ++fails; });
  // The text opens with the PNG signature, so it is taken for a PNG and breaks in decoding; the
  // failure message is expected to name that format.
  l.LoadBytes(plat::Bytes::FromText("\x89PNG\r\n\x1a\n broken"));
  l.CurrentLoader()->waitForDecode();
  loop.runPending();
  loop.runPending();
  EXPECT_EQ(fails, 1);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(l.GetContent());
  EXPECT_NE(l.GetFailure().find("PNG"), std::string::npos);
  EXPECT_FALSE(l.GetDefinition("Anything"));
}

// Checks the flush after OnComplete when the handler has already begun another load on the same
// loader: it must leave the new load alone, which is then flushed after its own completion.
TEST_F(Loader, ANewLoadStartedFromOnCompleteIsNotFlushed) {
  ILoader l;
  int completes = 0, progress = 0;
  l.addListener("OnProgress", [&](plat::Event&) { ++progress; });
  l.addListener("OnComplete", [&](plat::Event&) {
    if (++completes == 1) l.LoadBytes(Png(2, 2));
  });
  l.LoadBytes(Png(6, 6));
  for (int i = 0; i < 4 && completes < 2; ++i) {
    if (l.CurrentLoader()) l.CurrentLoader()->waitForDecode();
    loop.runPending();
  }
  EXPECT_EQ(completes, 2);
  EXPECT_EQ(progress, 2);
  EXPECT_FALSE(l.GetContent()) << "the second load was flushed after its own completion";
}

// A symbol library is content that only a loader made with code import allowed may take; bytes
// handed in as a picture never come back as a null bitmap.
TEST_F(LoadImage, ASymbolLibraryIsNotAPicture) {
  plat::BytesRef svg = plat::Bytes::FromText(
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><symbol id=\"A\" viewBox=\"0 0 100 100\">"
      "<rect width=\"10\" height=\"10\"/></symbol></svg>");
  int loaded = 0, failed = 0;
  KH::LoadImage(svg, [&](KH::Bitmap, const Value&) { ++loaded; }, nullptr,
                [&](const Value&) { ++failed; });
  settle();
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(failed, 1);

  // The same bytes go to a loader without and with code import. Refused, they count as one
  // failure; accepted, as one completion, and the symbol can be looked up by its id A.
  for (bool allow : {false, true}) {
    ILoader l(allow);
    l.DisableFlushing();
    int completes = 0, fails = 0;
    l.addListener("OnComplete", [&](plat::Event&) { ++completes; });
    l.addListener("OnFailed", [&](plat::Event&) { ++fails; });
    l.LoadBytes(svg);
    l.CurrentLoader()->waitForDecode();
    loop.runPending();
    EXPECT_EQ(completes, allow ? 1 : 0) << allow;
    EXPECT_EQ(fails, allow ? 0 : 1) << allow;
    EXPECT_EQ(l.GetDefinition("A") != nullptr, allow);
  }
}

TEST_F(Files, PickingReadingAndCancelling) {
  auto chooser = std::make_shared<plat::ScriptedFileChooser>(loop);
  KH::SetFileChooser(chooser);
  plat::ChosenFile a = chooser->addFile("photo.jpg", {1, 2, 3});
  plat::ChosenFile b = chooser->addFile("notes.a.txt", {4, 5});
  // Picks are answered in the order queued: one file, then an empty choice that means cancel, then
  // two files in reverse of the order they were added.
  chooser->queuePick({a});
  chooser->queuePick({});
  chooser->queuePick({b, a});
  Value one, many;
  int cancels = 0;
  KH::BrowseForFile("Pictures", "*.jpg;*.png", [&](const Value& f) { one = f; }, true,
                    [&] { ++cancels; });
  loop.runPending();
  loop.runPending();
  ASSERT_TRUE(one.isRecord());
  EXPECT_EQ(one.get("NE").text(), "photo.jpg");
  EXPECT_EQ(one.get("N").text(), "photo");
  EXPECT_EQ(one.get("T").text(), "jpg");
  EXPECT_EQ(one.get("S").number(), 3);
  EXPECT_EQ(one.get("D").bytes()->size(), 3u);
  EXPECT_EQ(chooser->pickCalls.at(0).filter.patterns, "*.jpg;*.png");
  EXPECT_EQ(chooser->pickCalls.at(0).filter.description, "Pictures");
  KH::BrowseForFile("Pictures", "*.jpg", [&](const Value& f) { one = f; }, false, [&] { ++cancels; });
  loop.runPending();
  EXPECT_EQ(cancels, 1);
  KH::BrowseForFiles("All", "*.*", [&](const Value& l) { many = l; }, true);
  for (int i = 0; i < 5; ++i) loop.runPending();
  ASSERT_TRUE(many.isList());
  ASSERT_EQ(many.list()->size(), 2u);
  // For notes.a.txt the expected text is the part after the first dot, a and not txt. The other
  // file would give jpg, so this also proves which came first.
  EXPECT_EQ(many.at(0).get("T").text(), "a") << "in the order of the user's choice";
  EXPECT_EQ(many.at(1).get("D").bytes()->size(), 3u);
  EXPECT_EQ(chooser->readCalls, (std::vector<std::string>{"photo.jpg", "notes.a.txt", "photo.jpg"}));
  KH::SaveFile("track.jxr", plat::Bytes::FromText("x"));
  EXPECT_EQ(chooser->saveCalls.at(0).first, "track.jxr");
  KH::SetFileChooser(nullptr);
}

// A picked file that cannot be read when it is preloaded (deleted since the pick, not permitted,
// a folder) ends the pick through its cancel callback, for one file and for several alike; the
// caller is never left waiting for a file that does not come.
TEST_F(Files, AnUnreadablePickEndsAsCancelled) {
  enum class Why { Deleted, NoPermission, Folder };
  for (Why why : {Why::Deleted, Why::NoPermission, Why::Folder}) {
    for (bool several : {false, true}) {
      auto chooser = std::make_shared<plat::ScriptedFileChooser>(loop);
      KH::SetFileChooser(chooser);
      plat::ChosenFile good = chooser->addFile("good.png", {1, 2, 3});
      plat::ChosenFile bad = why == Why::Deleted ? chooser->addFile("gone.png", {4})
                             : why == Why::NoPermission
                                 ? chooser->addUnreadable("locked.png", "permission denied")
                                 : chooser->addUnreadable("photos", "is a folder");
      // With several files the readable one comes first, so a result that is already half gathered
      // has to be given up.
      chooser->queuePick(several ? std::vector<plat::ChosenFile>{good, bad}
                                 : std::vector<plat::ChosenFile>{bad});
      int loaded = 0, cancels = 0;
      if (several) {
        KH::BrowseForFiles("All", "*.*", [&](const Value&) { ++loaded; }, true,
                           [&] { ++cancels; });
      } else {
        KH::BrowseForFile("Pictures", "*.png", [&](const Value&) { ++loaded; }, true,
                          [&] { ++cancels; });
      }
      if (why == Why::Deleted) chooser->removeFile(bad);  // after the pick, before the read
      for (int i = 0; i < 6; ++i) loop.runPending();
      const char* const names[] = {"deleted", "no permission", "a folder"};
      const std::string which = names[int(why)] + std::string(several ? ", several" : ", one");
      EXPECT_EQ(loaded, 0) << which;
      EXPECT_EQ(cancels, 1) << which;
      // The last read asked for the bad file, so the cancel came from the failed read and not from
      // the pick.
      EXPECT_EQ(chooser->readCalls.back(), bad.name) << which;
      KH::SetFileChooser(nullptr);
    }
  }
}

// The desktop chooser's reads of a folder or of a file deleted since it was picked fail with a
// message, which is what reaches the pick above.
TEST_F(Files, TheDesktopChooserCannotReadAFolderOrAGoneFile) {
  std::filesystem::path dir = std::filesystem::path(KE_OUTPUT_DIR) / "chooser-reads";
  std::filesystem::create_directories(dir / "folder.png");
  std::filesystem::path gone = dir / "gone.png";
  { std::ofstream(gone) << "x"; }
  plat::ChosenFile folder{(dir / "folder.png").string(), "folder.png", 0};
  plat::ChosenFile deleted{gone.string(), "gone.png", 1};
  std::filesystem::remove(gone);
  plat::DialogFileChooser chooser(loop);
  int answers = 0;
  for (const plat::ChosenFile& f : {folder, deleted}) {
    // f is captured by value, because the answer may come after the loop over the files has ended
    // and its list is gone.
    chooser.read(f, [&answers, f](plat::BytesRef bytes, const std::string& error) {
      ++answers;
      EXPECT_EQ(bytes, nullptr) << f.name;
      EXPECT_NE(error.find(f.path), std::string::npos) << error;
    });
  }
  for (int i = 0; i < 100 && answers < 2; ++i) {
    // Real reads answer by posting to the loop, so each round waits for a post before running it;
    // the bound keeps a lost answer from blocking the test.
    loop.waitForPost(1000);
    loop.runPending();
  }
  EXPECT_EQ(answers, 2);
}

TEST(FileChooser, DialogArgumentsNeverPassThroughAShell) {
  // The arguments form a list, so the semicolon, spaces and dollar sign in the title stay plain
  // characters of a single element.
  auto args = plat::DialogFileChooser::PickArguments("zenity", "Pick; rm -rf $HOME", {"Pics", "*.png;*.jpg"}, true);
  ASSERT_GE(args.size(), 4u);
  EXPECT_EQ(args[0], "zenity");
  EXPECT_EQ(args[2], "--title=Pick; rm -rf $HOME") << "the title stays one argument";
  // The patterns are joined by spaces instead of the semicolons they came with, as zenity expects.
  EXPECT_EQ(args.back(), "--file-filter=Pics | *.png *.jpg");
}
