#pragma once
// The server client: every exchange with the game server. A request gets an id, waits in the
// table of pending requests while the session is being renewed, is posted to the gateway by its
// own RequestHandler and settles through the caller's callbacks and the screen host. Also builds
// the download-gateway addresses, starts media streams from there, and uploads and downloads
// files with a loader box. One per program, reached as KE's SVC. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plat/Log.h"
#include "plat/Value.h"
#include "sys/RequestHandler.h"
#include "sys/ScreenHost.h"

namespace plat {
class Http;
class Loop;
}  // namespace plat

class SC {
 public:
  // compcb(data, reqdata): reqdata is absent unless the request asked for it back.
  using CompleteCallback = std::function<void(const plat::Value& data, const plat::Value& reqdata)>;
  using ErrorCallback = std::function<void(const std::string& error, const plat::Value& reqdata)>;
  // Uploads and downloads: compcb(reqdata), reqdata absent unless asked for; errcb().
  using TransferCallback = std::function<void(const plat::Value& reqdata)>;
  using TransferErrorCallback = std::function<void()>;
  using UploadFile = RequestHandler::UploadFile;
  using SaveLocation = RequestHandler::SaveLocation;
  using LogSink = std::function<void(const std::string& line)>;
  // Asks where a download goes: `proposed` is the caller's file name; `choose` gets the path, or
  // no value when the user cancels. A file the user picked may be replaced.
  using SaveChooser = std::function<void(const std::string& proposed,
                                         std::function<void(std::optional<std::string>)> choose)>;

  // A media stream that plays from an address (the video player's).
  class NetStream {
   public:
    virtual ~NetStream() = default;
    virtual void Play(const std::string& url) = 0;
  };

  enum class Kind { Request, Upload, Download, Stream };
  struct ReqItem {
    Kind kind = Kind::Request;
    std::unique_ptr<RequestHandler> reqhand;
    ScreenHost* intsch = nullptr;
    CompleteCallback compcb;
    ErrorCallback errcb;
    TransferCallback transfercb;
    TransferErrorCallback transfererrcb;
    plat::Value reqdata;
    bool retdata = false;
    bool block = false;
    std::string url;
    UploadFile file;
    std::string downloadurl;
    std::string filename;
    double filesize = 0;
    NetStream* netstr = nullptr;
    bool sent = false;      // handed to its handler (or stream) already
    uint64_t waitTimer = 0; // the pending 1000 ms check
  };

  SC();
  ~SC();
  SC(const SC&) = delete;
  SC& operator=(const SC&) = delete;

  std::string GetReqId();
  ReqItem* GetReqItem(const std::string& rid);
  void DeleteReqItem(const std::string& rid);
  void ReloadSession();
  void OnReloadSessionFail(const std::string& error, const plat::Value& reqdata);
  void OnReloadSession(const plat::Value& sessionkey);
  // Answers the request's id.
  std::string Request(ScreenHost* intsch, const std::string& message, CompleteCallback compcb,
                      ErrorCallback errcb, bool retdata, plat::Value reqdata, bool block = false,
                      bool sessionreload = false);
  void TryRequest(const std::string& rid);
  void OnError(const std::string& rid);
  void OnComplete(const std::string& rid);
  std::string Upload(ScreenHost* intsch, const std::string& message, TransferCallback compcb,
                     TransferErrorCallback errcb, bool retdata, const std::string& url,
                     UploadFile file, plat::Value reqdata);
  void TryUpload(const std::string& rid);
  void OnUploadError(const std::string& rid);
  void OnUploadComplete(const std::string& rid);
  void OnUploadProgress(const std::string& rid, double progress);
  std::string PlayNetStream(NetStream* netstr, plat::Value reqdata);
  void TryPlayNetStream(const std::string& rid);
  // Throws std::invalid_argument when the record cannot be encoded (nested too deeply, or
  // holding itself).
  std::string GetDownloadUrl(const plat::Value& data);
  std::string Download(ScreenHost* intsch, TransferCallback compcb, TransferErrorCallback errcb,
                       bool retdata, const std::string& filename, double filesize,
                       plat::Value reqdata);
  void TryDownload(const std::string& rid);
  void OnLoaderCancel(const std::string& rid);
  void OnDownloadCancel(const std::string& rid);
  void OnDownloadError(const std::string& rid);
  void OnDownloadComplete(const std::string& rid);
  void OnDownloadProgress(const std::string& rid, double progress);
  // Decodes a record's `data` bytes into the record itself; false (record unchanged, a line
  // logged) when they are not a valid encoding.
  bool DecompressItem(const plat::Value& item);

  // ---- wiring, for the start class and tests ----
  // The HTTP client; without one, SC makes a CurlHttp on KE's loop when it first needs one.
  void SetHttp(plat::Http* http) { HttpClient = http; }
  void SetLogSink(LogSink sink) { Sink = std::move(sink); }
  void SetSaveChooser(SaveChooser chooser) { Chooser = std::move(chooser); }
  // How long a request or upload may go without a byte moving, on the loop's clock (one that
  // stalls fails; one that keeps moving takes as long as it needs).
  void SetStallTimeoutMs(double ms) { StallTimeoutMs = ms; }
  // Attempts of one renewal before the requests waiting for it fail. The next request after that
  // starts a new renewal with as many attempts.
  void SetMaxRenewalAttempts(int n) { MaxRenewalAttempts = n; }
  // A host that is going away: pending requests stop showing anything on it.
  void ForgetHost(ScreenHost* host);
  bool IsReloading() const { return IsReloadingSession; }
  size_t PendingCount() const { return Requests.size(); }

  // ---- what the request handlers use ----
  plat::Http& GetHttp();
  plat::Loop& GetLoop() const;
  std::string GetServer() const;
  // The key to write into a request now.
  std::string CurrentSessionKey();
  void Log(const std::string& line, plat::LogLevel level = plat::LogLevel::Warning) const;
  // Whether a line of this level is kept (a test's sink keeps every line): lines on the request
  // path are only put together when they are.
  bool Logs(plat::LogLevel level) const;
  double GetStallTimeoutMs() const { return StallTimeoutMs; }
  // The user's chooser when there is one; otherwise a name in the download folder that is not
  // taken yet. No value when the user cancels or no folder can be had.
  void ChooseSaveLocation(const std::string& proposed,
                          std::function<void(std::optional<SaveLocation>)> choose);

  static constexpr const char* DownloadingText = "Downloading...";
  static constexpr const char* UploadFailedText = "Error : Upload Failed";
  static constexpr const char* DownloadFailedText = "Error : Download Failed";

 private:
  void SessionCheck();
  bool RenewalOwed() const;
  void WaitAndRetry(const std::string& rid, void (SC::*retry)(const std::string&));
  void SettleRequestError(const std::string& rid, const std::string& text);
  void SettleTransferError(const std::string& rid, const std::string& text);
  // Runs fn from a loop task of its own (cancelled with SC).
  void Soon(std::function<void()> fn);
  void FailWaiting(const std::string& text);
  void EndRenewal();
  std::unique_ptr<RequestHandler> MakeHandler(const std::string& rid);

  int CurReqId = 0;
  bool IsReloadingSession = false;
  std::map<std::string, std::unique_ptr<ReqItem>> Requests;

  plat::Http* HttpClient = nullptr;
  std::unique_ptr<plat::Http> OwnHttp;
  LogSink Sink;
  SaveChooser Chooser;
  double StallTimeoutMs = 30000;
  int MaxRenewalAttempts = 5;
  int RenewalAttempts = 0;
  plat::Value RenewalLogin;      // the login data the renewal runs for
  uint64_t RenewalTimer = 0;     // the pending 2000 ms retry
  std::set<uint64_t> LooseTimers;
};
