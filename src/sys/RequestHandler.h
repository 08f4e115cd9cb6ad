#pragma once
// The server client's helper for one request (private to SC; nothing else creates one): it
// performs the HTTP exchange of a gateway request, an upload, a download or a stream, and keeps
// the reply data or the error record until SC collects them. Every outcome reaches SC through
// one of the four callbacks, always from a task of the loop and always as the handler's last act,
// so SC may destroy the handler inside the callback.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plat/net/Http.h"
#include "plat/Value.h"

class SC;

class RequestHandler {
 public:
  using Callback = std::function<void(const std::string& rid)>;
  using ProgressCallback = std::function<void(const std::string& rid, double progress)>;

  // The file an upload sends: its name and bytes.
  struct UploadFile {
    std::string name;
    plat::BytesRef bytes;
  };
  // Where a download goes.
  struct SaveLocation {
    std::string path;
    bool replaceExisting = false;  // only when the user picked an existing file
  };

  RequestHandler(SC& owner, std::string rid, Callback oncomplete, Callback onerror,
                 ProgressCallback onprogress = {}, Callback oncancel = {});
  ~RequestHandler();
  RequestHandler(const RequestHandler&) = delete;
  RequestHandler& operator=(const RequestHandler&) = delete;

  // The gateway POST of a ServerRequest; writes `sessionkey` into the caller's record first.
  void Request(const plat::Value& data);
  const plat::Value& GetData() const { return ReqData; }
  // {stat: "error", error: text} of a failed request.
  const plat::Value& GetError() const { return CurrentError; }
  std::string GetErrorText() const;

  // Multipart upload of `file` to `url` with the form variable `data`.
  void Upload(const std::string& url, const UploadFile& file, const plat::Value& data);
  // Downloads `url` into a file of the user's choice, `filename` being the proposed name;
  // progress is loaded bytes / `filesize`.
  void Download(const std::string& url, const std::string& filename, double filesize);
  void CancelDownload();
  // Loads an address as bytes (kept as GetData), logging the byte counts as it goes.
  void Stream(const std::string& url, const std::string& filename, double filesize);

  bool IsCanceled() const { return Canceled; }

  // Texts of this system.
  static constexpr const char* ConnectionFailed = "Connection Failed";
  static constexpr const char* NotFormatted = "Error : Response is not corretly formated";

 private:
  void OnGatewayReply(const plat::HttpResponse& response);
  void SetError(const std::string& text);
  void Fail(const std::string& text);
  void FailSoon(const std::string& text);
  void OnUploadDone(const plat::HttpResponse& response);
  void StartDownload(const std::string& url, const SaveLocation& where);
  void OnDownloadDone(const plat::HttpResponse& response);
  void Finish(const Callback& cb);

  SC& Owner;
  std::string ReqID;
  Callback OnComplete;
  Callback OnError;
  ProgressCallback OnProgress;
  Callback OnCancel;
  double StartTime = 0;
  plat::Value ReqData;
  plat::Value CurrentError;
  UploadFile UpFile;
  std::string DownloadFile;
  double FileSize = 0;
  bool Canceled = false;
  bool Settled = false;
  plat::Http::RequestId Exchange = 0;
  uint64_t SoonTimer = 0;
  // Callbacks of the HTTP client and the file chooser check this before touching the handler.
  std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
};
