// The server client's requests, session gating and renewal. Uploads, downloads, streams and the
// download-gateway addresses are in SCTransfers.cpp.
#include "sys/SC.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "KE.h"
#include "plat/Log.h"
#include "plat/net/Http.h"
#include "plat/loop/Loop.h"
#include "sys/IM.h"
#include "sys/UD.h"

namespace {

// Reads the number behind the four characters of "Req-": "Req-12" gives 12, and an id with nothing
// after them gives 0.
int IdNumber(const std::string& rid) {
  return rid.size() > 4 ? std::atoi(rid.c_str() + 4) : 0;
}

}  // namespace

SC::SC() = default;

// The timers call back into this object, so they are cancelled before it goes.
SC::~SC() {
  plat::Loop* loop = KE::LOOP;
  if (loop) {
    for (auto& [rid, item] : Requests) {
      if (item->waitTimer) loop->cancel(item->waitTimer);
    }
    if (RenewalTimer) loop->cancel(RenewalTimer);
    for (uint64_t t : LooseTimers) loop->cancel(t);
  }
  // The handlers cancel their exchanges, so they go before the client they use.
  Requests.clear();
}

// ---- what the handlers use ----

plat::Loop& SC::GetLoop() const {
  if (!KE::LOOP) throw std::logic_error("SC: the program has no loop");
  return *KE::LOOP;
}

// A client that is already set is used as it is; otherwise the first call creates one, which
// OwnHttp owns.
plat::Http& SC::GetHttp() {
  if (!HttpClient) {
    OwnHttp = std::make_unique<plat::CurlHttp>(GetLoop());
    HttpClient = OwnHttp.get();
  }
  return *HttpClient;
}

std::string SC::GetServer() const { return KE::DAT.get("Server").textOr(""); }

// "0" stands for no session key; RenewalOwed tests for the same value.
std::string SC::CurrentSessionKey() {
  return KE::UDH ? KE::UDH->GetSessionKey() : std::string("0");
}

// Session keys and the derived password never reach a log, whatever a reply's text holds: UD
// hands them to the log's masking as they become known, and a test's sink gets the masked line.
void SC::Log(const std::string& line, plat::LogLevel level) const {
  // A sink receives lines of every level, which is why Logs answers true whenever one is set.
  if (Sink) {
    Sink(plat::Log::Instance().masked(line));
  } else {
    plat::Log::Instance().write(level, "net", line);
  }
}

bool SC::Logs(plat::LogLevel level) const {
  return Sink || plat::Log::Instance().enabled(level);
}

// ---- the table ----

std::string SC::GetReqId() {
  ++CurReqId;
  return "Req-" + std::to_string(CurReqId);
}

// The pointer holds only until the entry is deleted. Any callback may do that, so look the entry
// up again after calling one.
SC::ReqItem* SC::GetReqItem(const std::string& rid) {
  auto it = Requests.find(rid);
  return it == Requests.end() ? nullptr : it->second.get();
}

// Erasing the entry destroys its handler, which cancels an exchange still running. The wait timer
// belongs to the entry and has to be cancelled here.
void SC::DeleteReqItem(const std::string& rid) {
  auto it = Requests.find(rid);
  if (it == Requests.end()) return;
  if (it->second->waitTimer) GetLoop().cancel(it->second->waitTimer);
  Requests.erase(it);
  if (KE::ITM) KE::ITM->GarbageCollect();
}

// The requests themselves go on and still run their callbacks; they just show nothing any more.
void SC::ForgetHost(ScreenHost* host) {
  for (auto& [rid, item] : Requests) {
    if (item->intsch == host) item->intsch = nullptr;
  }
}

std::unique_ptr<RequestHandler> SC::MakeHandler(const std::string& rid) {
  return std::make_unique<RequestHandler>(
      *this, rid, [this](const std::string& id) { OnComplete(id); },
      [this](const std::string& id) { OnError(id); });
}

// Looks again after one second. The timer keeps the id rather than the entry, which may be deleted
// meanwhile, so retry has to cope with an unknown id, as TryRequest does.
void SC::WaitAndRetry(const std::string& rid, void (SC::*retry)(const std::string&)) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  item->waitTimer = GetLoop().setTimeout(1000, [this, rid, retry] {
    if (ReqItem* waiting = GetReqItem(rid)) waiting->waitTimer = 0;
    (this->*retry)(rid);
  });
}

// ---- session gating and renewal ----

void SC::SessionCheck() {
  if (!KE::UDH) return;
  // This call has a side effect and must run even while a renewal is under way, so it stands
  // before the test that returns early.
  bool expired = KE::UDH->NeedsSessionReload();  // also takes the expired key away
  if (IsReloadingSession || !(expired || RenewalOwed())) return;
  IsReloadingSession = true;
  RenewalAttempts = 0;
  // Kept to tell later whether the same login is still in force: each step of the renewal compares
  // it with the current one and stops if they differ.
  RenewalLogin = KE::UDH->GetLoginData();
  ReloadSession();
}

// A renewal that gave up leaves the user logged in without a key; the expiry test answers only
// once, so the next request has to start the next renewal.
bool SC::RenewalOwed() const {
  return KE::UDH->GetLoginStatus() == "LoggedIn" && KE::UDH->GetSessionKey() == "0" &&
         KE::UDH->GetLoginData().isRecord();
}

void SC::ReloadSession() {
  RenewalTimer = 0;
  plat::Value login = KE::UDH ? KE::UDH->GetLoginData() : plat::Value();
  if (!login.isRecord() || !login.sameAs(RenewalLogin)) {
    // Logged out (or in again) meanwhile: nothing left to renew.
    EndRenewal();
    return;
  }
  ++RenewalAttempts;
  plat::Value reqdata = plat::Value::NewRecord();
  reqdata.set("command", "Account.ReloadSession");
  reqdata.set("email", login.get("Email"));
  reqdata.set("password", login.get("Password"));
  // The last argument sends this past the session gate; without it the renewal would wait for
  // itself. It has no host, so the user sees no message.
  Request(
      nullptr, "", [this](const plat::Value& data, const plat::Value&) { OnReloadSession(data); },
      [this](const std::string& error, const plat::Value& rd) { OnReloadSessionFail(error, rd); },
      false, reqdata, false, true);
}

void SC::OnReloadSessionFail(const std::string& error, const plat::Value&) {
  if (!IsReloadingSession) return;
  plat::Value login = KE::UDH ? KE::UDH->GetLoginData() : plat::Value();
  if (!login.isRecord() || !login.sameAs(RenewalLogin)) {
    EndRenewal();
    return;
  }
  // Attempts are counted as they are sent. With a limit of 3, two failures would each lead to a
  // new try after two seconds and the third would give up.
  if (RenewalAttempts >= MaxRenewalAttempts) {
    Log("Session renewal failed " + std::to_string(RenewalAttempts) + " times: " + error);
    // The renewal ends before the waiting requests fail, so a request sent from one of their error
    // callbacks can start a fresh renewal instead of waiting for this one.
    EndRenewal();
    FailWaiting(error);
    return;
  }
  RenewalTimer = GetLoop().setTimeout(2000, [this] { ReloadSession(); });
}

void SC::OnReloadSession(const plat::Value& sessionkey) {
  if (!IsReloadingSession) return;
  plat::Value login = KE::UDH ? KE::UDH->GetLoginData() : plat::Value();
  if (!login.isRecord() || !login.sameAs(RenewalLogin)) {
    // The user logged out while the renewal ran: its key must not log them in again.
    EndRenewal();
    return;
  }
  // A reply without a usable key counts as a failed attempt and goes through the same limit and
  // delay.
  if (!sessionkey.isText() || sessionkey.text().empty() || sessionkey.text() == "0") {
    OnReloadSessionFail(RequestHandler::NotFormatted, plat::Value());
    return;
  }
  // The key is stored before the renewal is marked as ended, so requests that were held back pick
  // up the new one at their next check.
  KE::UDH->SetNewSessionKey(sessionkey.text());
  EndRenewal();
}

// Resets the whole renewal state, whichever way it ended, so that SessionCheck can begin again
// from zero attempts.
void SC::EndRenewal() {
  IsReloadingSession = false;
  RenewalAttempts = 0;
  RenewalLogin = plat::Value();
  if (RenewalTimer) GetLoop().cancel(RenewalTimer);
  RenewalTimer = 0;
}

// Everything still waiting for the renewal fails with its error path, oldest first.
void SC::FailWaiting(const std::string& text) {
  // The ids are gathered first because settling erases entries and callbacks may add or remove
  // others, which would upset a loop over the table. For the same reason each id is looked up
  // again below. The renewal's own request is marked as sent and so is left out.
  std::vector<std::string> waiting;
  for (auto& [rid, item] : Requests) {
    if (!item->sent) waiting.push_back(rid);
  }
  // Compares numbers, since as text "Req-10" would come before "Req-9".
  std::sort(waiting.begin(), waiting.end(), [](const std::string& a, const std::string& b) {
    return IdNumber(a) < IdNumber(b);
  });
  for (const std::string& rid : waiting) {
    ReqItem* item = GetReqItem(rid);
    if (!item) continue;
    if (item->waitTimer) GetLoop().cancel(item->waitTimer);
    item->waitTimer = 0;
    switch (item->kind) {
      case Kind::Request:
        SettleRequestError(rid, text);
        break;
      case Kind::Upload:
      case Kind::Download:
        SettleTransferError(rid, "Error : " + text);
        break;
      case Kind::Stream:
        DeleteReqItem(rid);
        break;
    }
  }
}

void SC::SettleTransferError(const std::string& rid, const std::string& text) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  ScreenHost* host = item->intsch;
  TransferErrorCallback errcb = item->transfererrcb;
  // The boxes are handled before the callback, so anything the callback displays stays on the
  // screen.
  if (host) {
    host->RemoveLoader();
    host->DisplayAcknowledge(nullptr, text);
  }
  if (errcb) errcb();
  DeleteReqItem(rid);
}

// ---- requests ----

std::string SC::Request(ScreenHost* intsch, const std::string& message, CompleteCallback compcb,
                        ErrorCallback errcb, bool retdata, plat::Value reqdata, bool block,
                        bool sessionreload) {
  std::string rid = GetReqId();
  auto item = std::make_unique<ReqItem>();
  item->kind = Kind::Request;
  item->reqhand = MakeHandler(rid);
  item->intsch = intsch;
  item->compcb = std::move(compcb);
  item->errcb = std::move(errcb);
  item->reqdata = std::move(reqdata);
  item->retdata = retdata;
  item->block = block;
  // The entry must be in the table before anything is sent, because the handler's callbacks find
  // it by id alone.
  Requests[rid] = std::move(item);
  if (intsch && !message.empty()) intsch->DisplayMessage(message);
  if (sessionreload) {
    ReqItem* sent = GetReqItem(rid);
    sent->sent = true;
    sent->reqhand->Request(sent->reqdata);
    return rid;
  }
  SessionCheck();
  TryRequest(rid);
  return rid;
}

// Serves both the first try and every retry. An entry that is gone or already sent is left alone,
// so a late timer cannot send it twice.
void SC::TryRequest(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item || item->sent) return;
  if (IsReloadingSession) {
    WaitAndRetry(rid, &SC::TryRequest);
    return;
  }
  item->sent = true;
  item->reqhand->Request(item->reqdata);
}

void SC::OnComplete(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  // The results are copied before the callback runs, since it may change the table. The message is
  // removed first, so one the callback puts up remains; the entry goes last, and its handler with
  // it.
  plat::Value data = item->reqhand->GetData();
  plat::Value reqdata = item->retdata ? item->reqdata : plat::Value();
  CompleteCallback compcb = item->compcb;
  if (item->intsch) item->intsch->RemoveMessage();
  if (compcb) compcb(data, reqdata);
  DeleteReqItem(rid);
}

void SC::OnError(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  SettleRequestError(rid, item->reqhand->GetErrorText());
}

// Here the callback comes first, while the old message is still up, and the error text replaces
// whatever is shown afterwards.
void SC::SettleRequestError(const std::string& rid, const std::string& text) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  ErrorCallback errcb = item->errcb;
  plat::Value reqdata = item->reqdata;
  if (errcb) errcb(text, reqdata);
  item = GetReqItem(rid);  // the callback may have changed the table
  if (item && item->intsch) {
    ScreenHost* host = item->intsch;
    host->RemoveMessage();
    // A blocking request leaves its error up as a plain message, which the user cannot dismiss
    // with "Ok"; others get a box to acknowledge.
    if (item->block) {
      host->DisplayMessage(text);
    } else {
      host->DisplayAcknowledge(nullptr, text);
    }
  }
  DeleteReqItem(rid);
}
