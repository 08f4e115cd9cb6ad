// The server client's uploads, downloads, media streams and download-gateway addresses.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "KE.h"
#include "KH.h"
#include "plat/loop/Loop.h"
#include "sys/SC.h"

namespace {

// Room for " (9999)" and ".part" within the usual 255-byte limit of a file name.
constexpr size_t kMaxNameBytes = 200;

// Only the last part of a proposed name is used, so a name from elsewhere never picks the folder.
std::string SafeFileName(const std::string& proposed) {
  std::string name = proposed.substr(proposed.find_last_of("/\\") + 1);
  std::string out;
  for (unsigned char c : name) {
    if (c >= 0x20 && c != 0x7f) out.push_back(static_cast<char>(c));
  }
  if (out.size() > kMaxNameBytes) {
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);  // whole UTF-8 sequences only
  }
  if (out.empty() || out == "." || out == "..") out = "download";
  return out;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "";
}

// The download folder, made when it is missing. No value, and the reason, when there is none.
std::optional<std::string> DownloadFolder(std::string* error) {
  const char* xdg = std::getenv("XDG_DOWNLOAD_DIR");
  std::string dir;
  if (xdg && xdg[0] == '/') {
    dir = xdg;
  } else {
    std::string home = HomeFolder();
    if (home.empty()) {
      *error = "no home folder to download into";
      return std::nullopt;
    }
    dir = home + "/Downloads";
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot create the folder " + dir + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = dir + " is not a folder";
    return std::nullopt;
  }
  return dir;
}

// Anything at the path, a dangling link included, or a path that cannot be checked.
bool Taken(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// "name.ext", else "name (1).ext", "name (2).ext" ...: the first name under which neither a file
// nor a partial download is there yet.
std::optional<std::string> FreePath(const std::string& dir, const std::string& name,
                                    std::string* error) {
  size_t dot = name.find_last_of('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  const std::string stem = name.substr(0, dot);
  const std::string ext = name.substr(dot);
  for (int n = 0; n < 10000; ++n) {
    std::string candidate =
        dir + "/" + (n == 0 ? name : stem + " (" + std::to_string(n) + ")" + ext);
    if (!Taken(candidate) && !Taken(candidate + ".part")) return candidate;
  }
  *error = "no free file name for " + name + " in " + dir;
  return std::nullopt;
}

}  // namespace

// Without a chooser of the user's, a download goes into the download folder under its own name,
// or a numbered one when that is taken: a file already there is never replaced.
void SC::ChooseSaveLocation(const std::string& proposed,
                            std::function<void(std::optional<SaveLocation>)> choose) {
  // The answer always arrives from a loop task, never inside the caller's own call.
  SC* self = this;
  auto deliver = [self, choose](std::optional<SaveLocation> location) {
    self->Soon([choose, location] { choose(location); });
  };
  if (Chooser) {
    Chooser(proposed, [deliver](std::optional<std::string> path) {
      deliver(path ? std::optional<SaveLocation>(SaveLocation{*path, true}) : std::nullopt);
    });
    return;
  }
  std::string error;
  std::optional<std::string> folder = DownloadFolder(&error);
  std::optional<std::string> path = folder ? FreePath(*folder, SafeFileName(proposed), &error)
                                           : std::nullopt;
  if (!path) Log("Download not saved: " + error);
  deliver(path ? std::optional<SaveLocation>(SaveLocation{*path, false}) : std::nullopt);
}

void SC::Soon(std::function<void()> fn) {
  auto id = std::make_shared<uint64_t>(0);
  *id = GetLoop().setTimeout(0, [this, fn = std::move(fn), id] {
    LooseTimers.erase(*id);
    fn();
  });
  LooseTimers.insert(*id);
}

// ---- upload ----

std::string SC::Upload(ScreenHost* intsch, const std::string& message, TransferCallback compcb,
                       TransferErrorCallback errcb, bool retdata, const std::string& url,
                       UploadFile file, plat::Value reqdata) {
  std::string rid = GetReqId();
  auto item = std::make_unique<ReqItem>();
  item->kind = Kind::Upload;
  item->reqhand = std::make_unique<RequestHandler>(
      *this, rid, [this](const std::string& id) { OnUploadComplete(id); },
      [this](const std::string& id) { OnUploadError(id); },
      [this](const std::string& id, double p) { OnUploadProgress(id, p); });
  item->intsch = intsch;
  item->transfercb = std::move(compcb);
  item->transfererrcb = std::move(errcb);
  item->retdata = retdata;
  item->url = url;
  item->file = std::move(file);
  item->reqdata = std::move(reqdata);
  Requests[rid] = std::move(item);
  if (intsch) intsch->DisplayLoader(message, nullptr);
  SessionCheck();
  TryUpload(rid);
  return rid;
}

void SC::TryUpload(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item || item->sent) return;
  if (IsReloadingSession) {
    WaitAndRetry(rid, &SC::TryUpload);
    return;
  }
  item->sent = true;
  item->reqhand->Upload(item->url, item->file, item->reqdata);
}

void SC::OnUploadError(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  TransferErrorCallback errcb = item->transfererrcb;
  if (item->intsch) {
    item->intsch->RemoveLoader();
    item->intsch->DisplayAcknowledge(nullptr, UploadFailedText);
  }
  if (errcb) errcb();
  DeleteReqItem(rid);
}

void SC::OnUploadComplete(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  TransferCallback compcb = item->transfercb;
  plat::Value reqdata = item->retdata ? item->reqdata : plat::Value();
  if (item->intsch) item->intsch->RemoveLoader();
  if (compcb) compcb(reqdata);
  DeleteReqItem(rid);
}

void SC::OnUploadProgress(const std::string& rid, double progress) {
  ReqItem* item = GetReqItem(rid);
  if (item && item->intsch) item->intsch->SetLoaderProgress(progress);
}

// ---- media streams ----

std::string SC::PlayNetStream(NetStream* netstr, plat::Value reqdata) {
  std::string rid = GetReqId();
  auto item = std::make_unique<ReqItem>();
  item->kind = Kind::Stream;
  item->netstr = netstr;
  item->reqdata = std::move(reqdata);
  Requests[rid] = std::move(item);
  SessionCheck();
  TryPlayNetStream(rid);
  return rid;
}

void SC::TryPlayNetStream(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item || item->sent) return;
  if (IsReloadingSession) {
    WaitAndRetry(rid, &SC::TryPlayNetStream);
    return;
  }
  item->sent = true;
  NetStream* stream = item->netstr;
  std::string url;
  try {
    url = GetDownloadUrl(item->reqdata);
  } catch (const std::invalid_argument& e) {
    Log(std::string("Stream refused: ") + e.what());
    DeleteReqItem(rid);
    return;
  }
  // The stream runs on its own from here; its entry has served its purpose.
  DeleteReqItem(rid);
  if (stream) stream->Play(url);
}

// ---- download gateway ----

std::string SC::GetDownloadUrl(const plat::Value& data) {
  if (data.isRecord()) data.set("sessionkey", CurrentSessionKey());
  return GetServer() + "/BGW?data=" + KH::BytearrayToBase64(*KH::EncodeData(data), true);
}

std::string SC::Download(ScreenHost* intsch, TransferCallback compcb, TransferErrorCallback errcb,
                         bool retdata, const std::string& filename, double filesize,
                         plat::Value reqdata) {
  std::string rid = GetReqId();
  auto item = std::make_unique<ReqItem>();
  item->kind = Kind::Download;
  item->reqhand = std::make_unique<RequestHandler>(
      *this, rid, [this](const std::string& id) { OnDownloadComplete(id); },
      [this](const std::string& id) { OnDownloadError(id); },
      [this](const std::string& id, double p) { OnDownloadProgress(id, p); },
      [this](const std::string& id) { OnDownloadCancel(id); });
  item->intsch = intsch;
  item->transfercb = std::move(compcb);
  item->transfererrcb = std::move(errcb);
  item->retdata = retdata;
  item->filename = filename;
  item->filesize = filesize;
  item->reqdata = std::move(reqdata);
  Requests[rid] = std::move(item);
  if (intsch) intsch->DisplayLoader(DownloadingText, [this, rid] { OnLoaderCancel(rid); });
  SessionCheck();
  TryDownload(rid);
  return rid;
}

void SC::TryDownload(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item || item->sent) return;
  if (IsReloadingSession) {
    WaitAndRetry(rid, &SC::TryDownload);
    return;
  }
  item->sent = true;
  // Built now, not when the download was asked for, so it carries the key that is current when
  // it goes out (a renewal may have replaced the old one meanwhile).
  try {
    item->downloadurl = GetDownloadUrl(item->reqdata);
  } catch (const std::invalid_argument& e) {
    Log(std::string("Download refused: ") + e.what());
    Soon([this, rid] { SettleTransferError(rid, DownloadFailedText); });
    return;
  }
  item->reqhand->Download(item->downloadurl, item->filename, item->filesize);
}

void SC::OnLoaderCancel(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  if (item->sent) {
    item->reqhand->CancelDownload();  // reaches OnDownloadCancel
  } else {
    OnDownloadCancel(rid);
  }
}

void SC::OnDownloadCancel(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  if (item->intsch) item->intsch->RemoveLoader();
  DeleteReqItem(rid);
}

// A download that fails in transfer is not reported; its loader box stays until cancelled.
void SC::OnDownloadError(const std::string&) {}

void SC::OnDownloadComplete(const std::string& rid) {
  ReqItem* item = GetReqItem(rid);
  if (!item) return;
  TransferCallback compcb = item->transfercb;
  plat::Value reqdata = item->retdata ? item->reqdata : plat::Value();
  if (item->intsch) item->intsch->RemoveLoader();
  if (compcb) compcb(reqdata);
  DeleteReqItem(rid);
}

void SC::OnDownloadProgress(const std::string& rid, double progress) {
  ReqItem* item = GetReqItem(rid);
  if (item && item->intsch) item->intsch->SetLoaderProgress(progress);
}

bool SC::DecompressItem(const plat::Value& item) {
  plat::Value data = item.get("data");
  if (!item.isRecord() || !data.isBytes()) return false;
  plat::Value decoded;
  try {
    decoded = KH::DecodeData(*data.bytes());
  } catch (const std::exception& e) {
    Log(std::string("DecompressItem: ") + e.what());
    return false;
  }
  if (!decoded.isRecord()) {
    Log("DecompressItem: the data is not a record");
    return false;
  }
  for (const auto& [key, value] : decoded.record()->entries()) item.set(key, value);
  item.record()->remove("data");
  return true;
}
