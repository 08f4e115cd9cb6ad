// One gateway round trip on loopback through the server client (encode, POST through the
// loop-driven libcurl client, decode, callback) against a bare blocking libcurl POST of the same
// request (body and headers) to the same server. Each arm measures 1,000 round trips one by one
// and reports their median; every case names the bare POST as its baseline, so the table at the
// end gives the ratios, and the summary gives the client's overhead in the mode the game drives
// it in (the loop's wait, see src/app/main.cpp) and with the watcher thread. Run with
// --benchmark_repetitions=5 (and --benchmark_enable_random_interleaving=true on a loaded
// machine): the summary then takes the median over the repetitions.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "BaselineReporter.h"
#include "KE.h"
#include "KH.h"
#include "plat/net/FakeHttp.h"
#include "plat/net/Http.h"
#include "plat/loop/Loop.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace {

using Clock = std::chrono::steady_clock;

plat::Value Rec(std::initializer_list<std::pair<const char*, plat::Value>> entries) {
  plat::Value r = plat::Value::NewRecord();
  for (const auto& [k, v] : entries) r.set(k, v);
  return r;
}

plat::Value RequestRecord() {
  return Rec({{"command", "Game.SendLog"}, {"logdata", "App Launch"}, {"sessionkey", "0"}});
}

// One fixed, encoded "ok" reply with a list of twenty race records.
plat::BytesRef GatewayReply() {
  plat::Value data = plat::Value::NewList();
  for (int i = 0; i < 20; ++i) data.push(Rec({{"raceid", i}, {"name", "Harbour Loop"}, {"best", 61.25}}));
  return KH::EncodeData(Rec({{"stat", "ok"}, {"data", data}}));
}

// A gateway that answers every POST with the same reply.
class Gateway {
 public:
  Gateway() {
    body_.assign(GatewayReply()->view());
    server_.Post("/KGW", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(body_, "application/octet-stream");
    });
    // Without it the reply's second write waits for a delayed acknowledgement (about 40 ms).
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~Gateway() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::string body_;
  int port_ = 0;
  std::thread thread_;
};

Gateway& TheGateway() {
  static Gateway gateway;
  return gateway;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The case every other one is measured against.
const char kBareRun[] = "BM_BareCurlPost/iterations:1000/manual_time";

// One median per repetition of each arm.
std::vector<double> bareMediansUs, loopWaitMediansUs, watcherMediansUs;

size_t Collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

void BM_BareCurlPost(benchmark::State& state) {
  std::string url = TheGateway().base() + "/KGW";
  plat::BytesRef body = KH::EncodeData(RequestRecord());
  CURL* easy = curl_easy_init();
  // The headers the client sends, so both arms put the same request on the wire: the server
  // reads a form body (curl's default type for POSTFIELDS) differently from bytes.
  curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-store, no-cache");
  headers = curl_slist_append(headers, "Expect:");
  headers = curl_slist_append(headers, "Content-Type: application/octet-stream");
  std::string reply;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body->data());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  std::vector<double> times;
  for (auto _ : state) {
    auto t0 = Clock::now();
    reply.clear();
    CURLcode rc = curl_easy_perform(easy);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (rc != CURLE_OK || reply.empty()) state.SkipWithError("bare POST failed");
    state.SetIterationTime(s);
    times.push_back(s * 1e6);
  }
  bareMediansUs.push_back(Median(times));
  state.counters["median_us"] = Median(times);
  curl_slist_free_all(headers);
  curl_easy_cleanup(easy);
}

// range(0) ("loop_wait"): 1 when the client is the loop's event source (the game's mode), 0 with
// its watcher thread.
void BM_ServerClientRoundTrip(benchmark::State& state) {
  const bool pumped = state.range(0) == 1;
  bench::NameBaseline(state, kBareRun);
  plat::Loop loop(plat::Loop::Clock::Real);
  KE::LOOP = &loop;
  KE::DAT = plat::Value::NewRecord();
  KE::DAT.set("Server", TheGateway().base());
  {
    plat::CurlHttp http(loop);
    if (pumped) http.pumpLoop();
    KE::UDH = std::make_shared<UD>();
    KE::SVC = std::make_shared<SC>();
    KE::SVC->SetHttp(&http);
    // No log sink, as in the game: the log's level decides which lines are made at all.
    std::vector<double> times;
    for (auto _ : state) {
      bool ok = false;
      // The caller's record is the input, as the encoded bytes are the bare POST's.
      plat::Value request = Rec({{"command", "Game.SendLog"}, {"logdata", "App Launch"}});
      auto t0 = Clock::now();
      KE::SVC->Request(
          nullptr, "",
          [&](const plat::Value& data, const plat::Value&) {
            ok = data.isList();
            loop.quit();
          },
          [&](const std::string&, const plat::Value&) { loop.quit(); }, false,
          std::move(request));
      loop.run();
      double s = std::chrono::duration<double>(Clock::now() - t0).count();
      if (!ok) state.SkipWithError("round trip through the server client failed");
      state.SetIterationTime(s);
      times.push_back(s * 1e6);
    }
    (pumped ? loopWaitMediansUs : watcherMediansUs).push_back(Median(times));
    state.counters["median_us"] = Median(times);
    KE::SVC.reset();
    KE::UDH.reset();
  }
  KE::DAT = plat::Value();
  KE::LOOP = nullptr;
}

// Breakdown: the server client's own work (handler, encode, decode of the gateway's reply,
// callbacks) with an HTTP stand-in that answers at once, and the loop-driven HTTP client alone on
// the real socket, measured like the round trips.
void BM_ServerClientWithoutNetwork(benchmark::State& state) {
  bench::NameBaseline(state, kBareRun);
  plat::Loop loop(plat::Loop::Clock::Virtual);
  KE::LOOP = &loop;
  KE::DAT = plat::Value::NewRecord();
  KE::DAT.set("Server", "http://127.0.0.1:1");
  {
    plat::FakeHttp http(loop);
    plat::BytesRef reply = GatewayReply();
    http.setResponder([&](const plat::HttpRequest&) { return plat::FakeHttp::Reply(200, reply); });
    KE::UDH = std::make_shared<UD>();
    KE::SVC = std::make_shared<SC>();
    KE::SVC->SetHttp(&http);
    for (auto _ : state) {
      bool ok = false;
      KE::SVC->Request(nullptr, "", [&](const plat::Value&, const plat::Value&) { ok = true; },
                       nullptr, false, Rec({{"command", "Game.SendLog"}, {"logdata", "App Launch"}}));
      loop.advance(0);
      if (!ok) state.SkipWithError("no completion");
    }
    KE::SVC.reset();
    KE::UDH.reset();
  }
  KE::DAT = plat::Value();
  KE::LOOP = nullptr;
}

// POSTs through the loop-driven client. withCodec: the record codec's part of a round trip around
// it (the request encoded before the POST, the reply decoded in its callback) and nothing else of
// the server client, which shows what the codec costs where it runs, between network waits,
// rather than in a warm loop.
void TimeLoopPosts(benchmark::State& state, bool withCodec) {
  bench::NameBaseline(state, kBareRun);
  plat::Loop loop(plat::Loop::Clock::Real);
  plat::CurlHttp http(loop);
  http.pumpLoop();
  const plat::BytesRef encoded = KH::EncodeData(RequestRecord());
  std::string url = TheGateway().base() + "/KGW";
  std::vector<double> times;
  for (auto _ : state) {
    bool ok = false;
    auto t0 = Clock::now();
    plat::HttpRequest r;
    r.url = url;
    r.body = withCodec ? KH::EncodeData(RequestRecord()) : encoded;
    r.headers.push_back({"Cache-Control", "no-store, no-cache"});
    http.start(std::move(r), [&](const plat::HttpResponse& resp) {
      ok = resp.success() && (!withCodec || KH::DecodeData(resp.body).get("data").isList());
      loop.quit();
    });
    loop.run();
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!ok) state.SkipWithError("POST failed");
    state.SetIterationTime(s);
    times.push_back(s * 1e6);
  }
  state.counters["median_us"] = Median(times);
}

void BM_HttpClientAlone(benchmark::State& state) { TimeLoopPosts(state, false); }
void BM_HttpClientWithCodec(benchmark::State& state) { TimeLoopPosts(state, true); }

BENCHMARK(BM_ServerClientWithoutNetwork)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HttpClientWithCodec)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HttpClientAlone)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCurlPost)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ServerClientRoundTrip)
    ->ArgName("loop_wait")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void PrintSummary() {
  const double bare = Median(bareMediansUs);
  const double loopWait = Median(loopWaitMediansUs);
  const double watcher = Median(watcherMediansUs);
  if (bare <= 0) return;
  // The table above compares each repetition's mean; this compares the typical single round trip.
  std::printf("\nround trip, median of the per-round-trip medians of %zu repetition(s): bare POST "
              "%.1f us\n",
              bareMediansUs.size(), bare);
  if (loopWait > 0) {
    std::printf("server client, driven from the loop's wait (the game's mode): %.1f us, overhead "
                "%.1f%% (goal: at most 15%%)\n",
                loopWait, (loopWait / bare - 1) * 100);
  }
  if (watcher > 0) {
    std::printf("server client with the watcher thread: %.1f us, overhead %.1f%%\n", watcher,
                (watcher / bare - 1) * 100);
  }
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::BaselineReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}
