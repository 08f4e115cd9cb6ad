/*
 * Loads pictures and symbol libraries from bytes and addresses and checks which callbacks run, how
 * often and when. Decoding happens apart from the loop, and its outcome is delivered by the loop.
 * Hence the usual order: start the load, wait for the decode, then run the loop, and look at the
 * recorded outcome last. The clock is virtual, so HTTP delays pass without real waiting.
 */
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "plat/image/ContentLoader.h"
#include "plat/net/FakeHttp.h"
#include "plat/loop/Loop.h"

using plat::ContentLoader;
using plat::LoadedContent;

namespace {

// Counts rather than flags, so that a callback arriving twice fails a test.
struct Outcome {
  int completes = 0, failures = 0, progress = 0;
  std::shared_ptr<const LoadedContent> content;
  std::string reason;
};

// The callbacks keep a reference to `o`, so it must live as long as they can be called. The tests
// declare it before the loader, which is therefore destroyed first.
ContentLoader::Callbacks Record(Outcome& o) {
  ContentLoader::Callbacks cb;
  cb.complete = [&o](std::shared_ptr<const LoadedContent> c) {
    ++o.completes;
    o.content = std::move(c);
  };
  cb.failed = [&o](const std::string& r) {
    ++o.failures;
    o.reason = r;
  };
  cb.progress = [&o](double, double) { ++o.progress; };
  return cb;
}

// PNG loses nothing, so a decoded result can be compared with a freshly made Pattern of the same
// size.
plat::BytesRef PngBytes(int w, int h) {
  return plat::Bytes::Make(plat::EncodePng(fixtures::Pattern(w, h)));
}

const char* kLibrary =
    "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\">"
    "<symbol id=\"Dot\" viewBox=\"0 0 100 100\"><circle cx=\"50\" cy=\"50\" r=\"40\"/></symbol>"
    "<symbol id=\"Bar\" viewBox=\"0 0 100 100\"><rect x=\"0\" y=\"40\" width=\"100\" height=\"20\"/>"
    "</symbol></svg>";

}  // namespace

TEST(ContentLoader, OutcomeArrivesOnTheLoopAfterTheCallReturns) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  Outcome o;
  ContentLoader l(loop);
  l.loadBytes(PngBytes(3, 2), Record(o));
  EXPECT_EQ(o.completes, 0);
  // Waits for the decoding alone; the callbacks still need a turn of the loop.
  l.waitForDecode();
  EXPECT_EQ(o.completes, 0) << "nothing runs outside the loop";
  loop.runPending();
  ASSERT_EQ(o.completes, 1);
  EXPECT_EQ(o.progress, 1);
  EXPECT_EQ(o.failures, 0);
  EXPECT_EQ(*o.content->image, fixtures::Pattern(3, 2));
}

TEST(ContentLoader, ABadImageFailsOnceAndNeverCompletes) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  Outcome o;
  ContentLoader l(loop);
  // The signature is that of a GIF but no picture follows, so the reason has to name the format.
  l.loadBytes(plat::Bytes::FromText("GIF89a and nothing"), Record(o));
  l.waitForDecode();
  loop.runPending();
  EXPECT_EQ(o.failures, 1);
  EXPECT_EQ(o.completes, 0);
  EXPECT_NE(o.reason.find("GIF"), std::string::npos) << o.reason;
}

TEST(ContentLoader, CancelledOrDestroyedLoadsStaySilent) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  Outcome cancelled, destroyed;
  ContentLoader a(loop);
  a.loadBytes(PngBytes(8, 8), Record(cancelled));
  a.cancel();
  a.waitForDecode();
  {
    // The scope ends right after the load starts, possibly with the decode still under way. The
    // loop runs afterwards, so a callback left behind by either loader would be counted.
    ContentLoader b(loop);
    b.loadBytes(PngBytes(8, 8), Record(destroyed));
  }
  loop.runPending();
  EXPECT_EQ(cancelled.completes + cancelled.failures, 0);
  EXPECT_EQ(destroyed.completes + destroyed.failures, 0);
}

TEST(ContentLoader, ASymbolLibraryExportsItsSymbolsByName) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  Outcome o;
  ContentLoader l(loop);
  l.loadBytes(plat::Bytes::FromText(kLibrary), Record(o));
  l.waitForDecode();
  loop.runPending();
  ASSERT_EQ(o.completes, 1) << o.reason;
  ASSERT_TRUE(o.content->library);
  EXPECT_EQ(o.content->library->size(), 2u);
  EXPECT_TRUE(o.content->library->find("Dot"));
  EXPECT_FALSE(o.content->library->find("Missing"));
}

TEST(ContentLoader, BrokenSymbolLibrariesAreRefused) {
  // One defect each, in order: no symbols at all, a symbol never closed, a symbol without an id,
  // and a malformed path attribute.
  for (const char* text : {"<svg></svg>", "<svg><symbol id=\"A\" viewBox=\"0 0 100 100\">",
                           "<svg><symbol viewBox=\"0 0 1 1\"></symbol></svg>",
                           "<svg><symbol id=\"A\" viewBox=\"0 0 100 100\"><path d=</symbol></svg>"}) {
    EXPECT_THROW(plat::SymbolLibrary::Parse(text), plat::SymbolError) << text;
  }
}

TEST(ContentLoader, AddressesLoadThroughHttpWithProgress) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  plat::FakeHttp http(loop);
  // Replies go out in the order of the requests: the picture to `a`, the 404 to `b`, both after 10
  // ms.
  http.queueReply(plat::FakeHttp::Reply(200, PngBytes(4, 4)), 10);
  http.queueReply(plat::FakeHttp::Reply(404, plat::Bytes::FromText("no")), 10);
  Outcome ok, missing;
  ContentLoader a(loop, &http), b(loop, &http);
  a.loadUrl("http://127.0.0.1:9/pic.png", Record(ok));
  b.loadUrl("http://127.0.0.1:9/none.png", Record(missing));
  loop.advance(10);
  // The picture has arrived but must still be decoded; the 404 has nothing to decode.
  a.waitForDecode();
  loop.runPending();
  EXPECT_EQ(ok.completes, 1);
  EXPECT_EQ(http.exchanges().at(0).request.method, plat::HttpRequest::Method::Get);
  EXPECT_EQ(missing.failures, 1);
  EXPECT_NE(missing.reason.find("404"), std::string::npos);
}

TEST(ContentLoader, WithoutHttpAnAddressFailsLater) {
  plat::Loop loop(plat::Loop::Clock::Virtual);
  Outcome o;
  ContentLoader l(loop);
  l.loadUrl("http://127.0.0.1:9/x.png", Record(o));
  // Even a failure known at once is not reported from inside loadUrl, so callers meet one order of
  // events.
  EXPECT_EQ(o.failures, 0);
  loop.runPending();
  EXPECT_EQ(o.failures, 1);
}
