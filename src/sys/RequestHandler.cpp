/*
 * Carries one server exchange from its start to a single closing callback. Each kind of transfer
 * builds an HTTP request, starts it on the owner's client and keeps the id in Exchange until the
 * answer arrives; the answer's handler then stores the reply or an error record and ends in
 * Finish. Refusals found before anything is sent go through a zero-delay timer, so they too arrive
 * after the starting call has returned. The callback may destroy the object, so no member may be
 * touched after Finish.
 */
#include "sys/RequestHandler.h"

#include <cmath>
#include <stdexcept>

#include "KE.h"
#include "KH.h"
#include "plat/Ecma.h"
#include "plat/loop/Loop.h"
#include "sys/SC.h"

namespace {

// Has the same shape as an error reply of the server, so GetErrorText reads local and remote
// errors alike.
plat::Value ErrorRecord(const std::string& text) {
  plat::Value r = plat::Value::NewRecord();
  r.set("stat", "error");
  r.set("error", text);
  return r;
}

const char* const kCacheControl = "no-store, no-cache";

// A refusal by status (a request too large, a fault of the gateway) that still carries the
// server's error record: no value unless the body is one.
std::optional<std::string> ErrorTextOfRefusal(const plat::Bytes& body) {
  plat::Value reply;
  // A gateway's own error page, such as HTML, usually fails to decode. That is an expected case
  // here and only means there is no server text to show.
  try {
    reply = KH::DecodeData(body);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  plat::Value error = reply.get("error");
  if (reply.get("stat").textOr("") != "error" || !error.isText()) return std::nullopt;
  return error.text();
}

}  // namespace

RequestHandler::RequestHandler(SC& owner, std::string rid, Callback oncomplete, Callback onerror,
                               ProgressCallback onprogress, Callback oncancel)
    : Owner(owner),
      ReqID(std::move(rid)),
      OnComplete(std::move(oncomplete)),
      OnError(std::move(onerror)),
      OnProgress(std::move(onprogress)),
      OnCancel(std::move(oncancel)) {}

// Stops whatever could still call back. A nonzero Exchange implies that the client exists; the
// loop may already be gone, hence the test.
RequestHandler::~RequestHandler() {
  if (Exchange) Owner.GetHttp().cancel(Exchange);
  if (SoonTimer && KE::LOOP) KE::LOOP->cancel(SoonTimer);
}

std::string RequestHandler::GetErrorText() const {
  return CurrentError.get("error").textOr(ConnectionFailed);
}

void RequestHandler::Request(const plat::Value& data) {
  if (!data.isRecord()) {
    Owner.Log("Request refused: the request is not a record");
    // The caller is still inside its own starting call, so failing directly would run its error
    // callback, and perhaps delete this object, before that call returned.
    FailSoon(NotFormatted);
    return;
  }
  data.set("sessionkey", Owner.CurrentSessionKey());
  plat::HttpRequest r;
  r.method = plat::HttpRequest::Method::Post;
  r.url = Owner.GetServer() + "/KGW";
  r.headers.push_back({"Cache-Control", kCacheControl});
  try {
    r.body = KH::EncodeData(data);
  } catch (const std::invalid_argument& e) {
    // Nested too deeply, or holding itself: it settles like any failed request.
    Owner.Log(std::string("Request refused: ") + e.what());
    FailSoon(NotFormatted);
    return;
  }
  r.stallTimeoutMs = Owner.GetStallTimeoutMs();
  StartTime = Owner.GetLoop().now();
  std::weak_ptr<bool> alive = Alive;
  Exchange = Owner.GetHttp().start(std::move(r), [this, alive](const plat::HttpResponse& resp) {
    if (alive.expired()) return;
    Exchange = 0;
    OnGatewayReply(resp);
  });
}

// Sorts the answer into three cases: a refusal that carries the server's error record, any other
// failure, and a success whose body still has to say "ok". A status 413 with an error record
// passes on the server's text; a 502 with an HTML page becomes ConnectionFailed.
void RequestHandler::OnGatewayReply(const plat::HttpResponse& response) {
  std::optional<std::string> refusal;
  if (response.replied() && !response.success()) refusal = ErrorTextOfRefusal(*response.body);
  if (!response.success() && !refusal) {
    // The exact cause goes only to the log; the user gets the general text.
    std::string why = response.outcome == plat::HttpResponse::Outcome::TimedOut ? response.error
                      : response.replied() ? "HTTP status " + std::to_string(response.status)
                                           : response.error;
    Owner.Log(std::string(ConnectionFailed) + " (" + why + ")");
    Fail(ConnectionFailed);
    return;
  }
  if (refusal) {
    Owner.Log("HTTP status " + std::to_string(response.status));
    CurrentError = ErrorRecord(*refusal);
    Owner.Log("Error  ---- " + GetErrorText());
    Finish(OnError);
    return;
  }
  const plat::Bytes& body = *response.body;
  plat::Value reply;
  try {
    reply = KH::DecodeData(body);
  } catch (const std::exception&) {
    // An unreadable body turns into an error record and then takes the same path as an error sent
    // by the server.
    reply = ErrorRecord(NotFormatted);
  }
  std::string stat = reply.get("stat").textOr("");
  if (stat == "ok") {
    ReqData = reply.get("data");
    if (Owner.Logs(plat::LogLevel::Debug)) {
      // Whole milliseconds, as a millisecond timer reads them.
      double ms = std::floor(Owner.GetLoop().now()) - std::floor(StartTime);
      double kb = static_cast<double>(body.size()) / 1024.0;
      // Rounds to one decimal: 2000 bytes are 1.953 kb, times ten and rounded 20, logged as 2kb.
      double shown = plat::Ecma::RoundHalfUp(kb * 10.0) / 10.0;
      Owner.Log("Req : " + plat::Ecma::NumberToString(ms) + "ms : " +
                    plat::Ecma::NumberToString(shown) + "kb",
                plat::LogLevel::Debug);
    }
    Finish(OnComplete);
    return;
  }
  plat::Value error = reply.get("error");
  // An unknown "stat", or an error without text, is replaced as a whole, so CurrentError holds a
  // readable text from here on.
  if (stat != "error" || !error.isText()) reply = ErrorRecord(NotFormatted);
  CurrentError = reply;
  Owner.Log("Error  ---- " + GetErrorText());
  Finish(OnError);
}

void RequestHandler::SetError(const std::string& text) { CurrentError = ErrorRecord(text); }

void RequestHandler::Fail(const std::string& text) {
  SetError(text);
  Finish(OnError);
}

// The timer id is kept so that the destructor can cancel it, and cleared once the timer has fired.
void RequestHandler::FailSoon(const std::string& text) {
  std::weak_ptr<bool> alive = Alive;
  SoonTimer = Owner.GetLoop().setTimeout(0, [this, alive, text] {
    if (alive.expired()) return;
    SoonTimer = 0;
    Fail(text);
  });
}

// The callback and the id are copied first: cb refers to a member, and both would vanish in
// mid-call if the callback destroys this object. Settled is set beforehand so that late upload
// events are ignored.
void RequestHandler::Finish(const Callback& cb) {
  Settled = true;
  Callback fn = cb;
  std::string rid = ReqID;
  if (fn) fn(rid);  // the handler may be gone after this
}

void RequestHandler::Upload(const std::string& url, const UploadFile& file,
                            const plat::Value& data) {
  UpFile = file;
  std::optional<plat::HttpAddress> target = plat::HttpAddress::Parse(url);
  std::optional<plat::HttpAddress> server = plat::HttpAddress::Parse(Owner.GetServer());
  // The form carries the session key, so the address must share scheme, host and port with the
  // game server. The test comes before the key is written into data; an address that cannot be
  // parsed is refused too.
  if (!target || !server || target->origin() != server->origin()) {
    Owner.Log("Upload refused: the address is not on the game server");
    FailSoon("Upload Failed");
    return;
  }
  if (data.isRecord()) data.set("sessionkey", Owner.CurrentSessionKey());
  plat::HttpRequest r;
  r.url = url;
  r.headers.push_back({"Cache-Control", kCacheControl});
  try {
    r.form.push_back({"data", KH::BytearrayToBase64(*KH::EncodeData(data), true)});
  } catch (const std::invalid_argument& e) {
    Owner.Log(std::string("Upload refused: ") + e.what());
    FailSoon("Upload Failed");
    return;
  }
  // A file without bytes is sent as an empty one, so the form has its file part in either case.
  r.file = plat::HttpRequest::FilePart{"file", file.name,
                                       file.bytes ? file.bytes : plat::Bytes::Make()};
  // A large file takes as long as it needs while it keeps moving.
  r.stallTimeoutMs = Owner.GetStallTimeoutMs();
  std::weak_ptr<bool> alive = Alive;
  Exchange = Owner.GetHttp().start(
      std::move(r),
      [this, alive](const plat::HttpResponse& resp) {
        if (alive.expired()) return;
        Exchange = 0;
        OnUploadDone(resp);
      },
      [this, alive](double loaded, double total) {
        // Progress is a fraction, so an unknown total of 0 is skipped rather than divided by. The
        // callback is copied before the call, as in Finish.
        if (alive.expired() || Settled || total <= 0) return;
        ProgressCallback fn = OnProgress;
        if (fn) fn(ReqID, loaded / total);
      });
}

void RequestHandler::OnUploadDone(const plat::HttpResponse& response) {
  if (Settled) return;
  // A moved-permanently answer counts as a success, as it always has for uploads.
  if (response.replied() && (response.success() || response.status == 301)) {
    // Upload replies are handed on as raw bytes; unlike gateway replies they are not decoded here.
    ReqData = plat::Value(response.body);
    Finish(OnComplete);
    return;
  }
  Owner.Log(response.replied() ? "Upload failed: HTTP status " + std::to_string(response.status)
                               : "Upload failed: " + response.error);
  Fail("Upload Failed");
}

// Nothing is sent until the user has chosen a place. Dismissing the chooser counts as a
// cancellation and ends in OnCancel.
void RequestHandler::Download(const std::string& url, const std::string& filename,
                              double filesize) {
  FileSize = filesize;
  std::weak_ptr<bool> alive = Alive;
  Owner.ChooseSaveLocation(filename, [this, alive, url](std::optional<SaveLocation> where) {
    // CancelDownload may have run while the chooser was open. It has then already reported the
    // end, so a late choice must not start a download.
    if (alive.expired() || Canceled) return;
    if (!where) {
      Canceled = true;
      Finish(OnCancel);
      return;
    }
    StartDownload(url, *where);
  });
}

void RequestHandler::StartDownload(const std::string& url, const SaveLocation& where) {
  DownloadFile = where.path;
  plat::HttpRequest r;
  r.method = plat::HttpRequest::Method::Get;
  r.url = url;
  r.downloadPath = where.path;
  r.replaceExisting = where.replaceExisting;
  r.stallTimeoutMs = 0;  // the user cancels a download that stalls
  std::weak_ptr<bool> alive = Alive;
  Exchange = Owner.GetHttp().start(
      std::move(r),
      [this, alive](const plat::HttpResponse& resp) {
        if (alive.expired()) return;
        Exchange = 0;
        OnDownloadDone(resp);
      },
      [this, alive](double loaded, double) {
        // The fraction is measured against the size the caller stated, not the total the client
        // reports; with a size of 0 there is no progress at all.
        if (alive.expired() || Canceled || FileSize <= 0) return;
        ProgressCallback fn = OnProgress;
        if (fn) fn(ReqID, loaded / FileSize);
      });
}

void RequestHandler::OnDownloadDone(const plat::HttpResponse& response) {
  if (Canceled) return;
  if (response.success()) {
    Finish(OnComplete);
    return;
  }
  // Not reported to the user: the loader box stays until they cancel it.
  Owner.Log(response.replied() ? "Download failed: HTTP status " + std::to_string(response.status)
                               : "Download failed");
}

// Works before, during and after the choice of a place; a second call does nothing. Canceled is
// set before the exchange is stopped, so an event that still arrives is ignored, and Exchange is
// zeroed so that the destructor does not cancel it again.
void RequestHandler::CancelDownload() {
  if (Canceled) return;
  Canceled = true;
  if (Exchange) {
    Owner.GetHttp().cancel(Exchange);
    Exchange = 0;
  }
  Finish(OnCancel);
}

// Despite the file name, nothing is written to disk: the whole body is kept in memory as ReqData.
void RequestHandler::Stream(const std::string& url, const std::string& filename,
                            double filesize) {
  DownloadFile = filename;
  FileSize = filesize;
  plat::HttpRequest r;
  r.method = plat::HttpRequest::Method::Get;
  r.url = url;
  r.stallTimeoutMs = 0;
  std::weak_ptr<bool> alive = Alive;
  Exchange = Owner.GetHttp().start(
      std::move(r),
      [this, alive](const plat::HttpResponse& resp) {
        if (alive.expired()) return;
        Exchange = 0;
        if (!resp.success()) {
          Fail(ConnectionFailed);
          return;
        }
        ReqData = plat::Value(resp.body);
        Finish(OnComplete);
      },
      [this, alive](double loaded, double total) {
        if (alive.expired()) return;
        Owner.Log(plat::Ecma::NumberToString(total) + "  " + plat::Ecma::NumberToString(loaded),
                  plat::LogLevel::Debug);
      });
}
