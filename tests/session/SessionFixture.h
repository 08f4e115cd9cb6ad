/*
 * Sets up the global client objects for one test and takes them away after it. The constructor
 * points KE::LOOP at the fixture's loop, stores the server address, creates UD and SC, and gives
 * SC the fake HTTP. Requests are answered by Answer, which looks up a script by command name in
 * answers. Tests fill that map through AnswerWith, Hold or LogIn before they send, advance the
 * loop so that replies arrive, and read back what was sent through Sent.
 */
#pragma once
// A game program's server client and user session on a virtual clock with scripted HTTP: a
// small fake gateway decodes each request and answers by command.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KE.h"
#include "KH.h"
#include "plat/net/FakeHttp.h"
#include "plat/loop/Loop.h"
#include "sys/RecordingScreenHost.h"
#include "sys/SC.h"
#include "sys/UD.h"

inline plat::Value Rec(std::initializer_list<std::pair<const char*, plat::Value>> entries) {
  plat::Value r = plat::Value::NewRecord();
  for (const auto& [k, v] : entries) r.set(k, v);
  return r;
}

inline plat::HttpResponse OkReply(plat::Value data) {
  return plat::FakeHttp::Reply(200, KH::EncodeData(Rec({{"stat", "ok"}, {"data", data}})));
}

inline plat::HttpResponse ErrorReply(const std::string& text) {
  // The failure travels as HTTP 200 too; only stat inside the record marks it.
  return plat::FakeHttp::Reply(200, KH::EncodeData(Rec({{"stat", "error"}, {"error", text}})));
}

class SessionTest : public ::testing::Test {
 protected:
  static constexpr const char* kServer = "http://127.0.0.1:8080";

  SessionTest() {
    KE::LOOP = &loop;
    KE::DAT = plat::Value::NewRecord();
    KE::DAT.set("Server", kServer);
    KE::UDH = std::make_shared<UD>();
    KE::SVC = std::make_shared<SC>();
    sc().SetHttp(&http);
    sc().SetLogSink([this](const std::string& line) { log.push_back(line); });
    http.setResponder([this](const plat::HttpRequest& r) { return Answer(r); }, replyDelayMs);
  }
  ~SessionTest() override {
    // The members are destroyed after this body, so SC and UD go while the loop and the fake HTTP
    // still exist.
    KE::SVC.reset();
    KE::UDH.reset();
    KE::DAT = plat::Value();
    KE::LOOP = nullptr;
  }

  SC& sc() { return *KE::SVC; }
  UD& ud() { return *KE::UDH; }

  // The decoded record of exchange i.
  plat::Value Sent(size_t i) const { return KH::DecodeData(http.exchanges().at(i).request.body); }
  std::string SentCommand(size_t i) const { return Sent(i).get("command").textOr(""); }
  // The fallback "?" tells a request without a key from one that carries "0", the key sent before
  // a login.
  std::string SentKey(size_t i) const { return Sent(i).get("sessionkey").textOr("?"); }

  // The fake gateway: scripted answers by command, else {stat ok, data "done"}; a command whose
  // answer is "hold" stays pending.
  std::optional<plat::HttpResponse> Answer(const plat::HttpRequest& r) {
    if (!r.body) return plat::FakeHttp::Reply(200, plat::Bytes::Make());
    std::string command = KH::DecodeData(r.body).get("command").textOr("");
    auto it = answers.find(command);
    if (it == answers.end()) return OkReply("done");
    if (it->second.empty()) return std::nullopt;
    // Copied out, because the erase below destroys the front entry. The last script stays and
    // repeats: with A and B queued, three requests get A, B, B.
    std::function<plat::HttpResponse()> next = it->second.front();
    if (it->second.size() > 1) it->second.erase(it->second.begin());
    return next();
  }
  void AnswerWith(const std::string& command, std::function<plat::HttpResponse()> fn) {
    answers[command].push_back(std::move(fn));
  }
  // Leaves an empty list, which differs from having no entry: a command without one is answered
  // "done".
  void Hold(const std::string& command) { answers[command].clear(); }

  // Logs in as "ann@example.org" with session key `key`.
  void LogIn(const std::string& key = "K1") {
    // Assignment drops earlier login scripts, where AnswerWith would queue behind them.
    answers["Account.Login"] = {[key] {
      return OkReply(Rec({{"sessionkey", key},
                          {"email", "ann@example.org"},
                          {"screenname", "Ann"},
                          {"accountid", "42"}}));
    }};
    ud().Login("ann@example.org", UD::EncryptPassword("secret"));
    loop.advance(replyDelayMs);
    ASSERT_EQ(ud().GetLoginStatus(), "LoggedIn");
  }

  double replyDelayMs = 0;
  // Declared before http, which is built on it, so it is also destroyed after it.
  plat::Loop loop{plat::Loop::Clock::Virtual};
  plat::FakeHttp http{loop};
  RecordingScreenHost host;
  std::vector<std::string> log;
  std::map<std::string, std::vector<std::function<plat::HttpResponse()>>> answers;
};
