// Asynchronous image decoding through content loaders, and file picking through the thread's
// file chooser.
#include <cstdio>
#include <map>
#include <optional>

#include "KH.h"
#include "KE.h"
#include "cmp/vrt/ILoader.h"
#include "plat/Log.h"
#include "plat/loop/Loop.h"

using plat::Value;

namespace {

struct PendingDecode {
  std::shared_ptr<ILoader> L;
  KH::ImageLoaded C;
  Value D;
  KH::ImageFailed OF;
};

struct ImageState {
  uint64_t counter = 0;
  std::map<std::string, PendingDecode> pending;
};

ImageState& Images() {
  thread_local ImageState s;
  return s;
}

struct FileState {
  std::shared_ptr<plat::FileChooser> chooser;
  KH::FileLoaded onfileloaded;
  KH::FileCancel onfilecancel;
  bool preloadfile = false;
  KH::FilesReady onfilesready;
  KH::FileCancel onfilescancel;
  bool preloadfiles = false;
  uint64_t multiPick = 0;  // the multi-file pick whose reads are running
};

FileState& Files() {
  thread_local FileState s;
  return s;
}

// The loader is still running its own dispatch; it is released after that has returned.
void ReleaseLater(std::shared_ptr<ILoader> loader) {
  if (KE::LOOP) KE::LOOP->post([loader] {});
}

// Set means neither null, 0, false nor the empty text.
bool IsSet(const Value& v) {
  if (v.isNone()) return false;
  if (v.isNumber()) return v.number() != 0 && v.number() == v.number();
  if (v.isBool()) return v.boolean();
  if (v.isText()) return !v.text().empty();
  return true;
}

plat::ChosenFile ChosenOf(const Value& file) {
  plat::ChosenFile f;
  f.path = file.get("F").textOr("");
  f.name = file.get("NE").textOr("");
  f.size = static_cast<uint64_t>(file.get("S").numberOr(0));
  return f;
}

plat::FileFilter FilterOf(const std::string& title, const std::string& types) {
  return plat::FileFilter{title, types};
}

void ReportUnreadable(const std::string& error) {
  plat::LogWarning("files", "a picked file cannot be read, the pick ends as cancelled: " + error);
}

// Reads a picked file before it is handed over. A file that cannot be read (gone since the pick,
// not permitted, a folder) ends the pick as a cancel, so the caller is never left waiting.
void ReadPicked(Value file, KH::FileLoaded loaded, KH::FileCancel cancel) {
  if (!Files().chooser) {  // taken away since the pick
    if (cancel) cancel();
    return;
  }
  Files().chooser->read(ChosenOf(file), [file, loaded, cancel](plat::BytesRef bytes,
                                                               const std::string& error) {
    if (!bytes) {
      ReportUnreadable(error);
      if (cancel) cancel();
      return;
    }
    file.set("D", bytes);
    if (loaded) loaded(file);
  });
}

// Reads the files one after another, then hands the whole list over; one that cannot be read
// ends the pick as a cancel, as for a single file.
void ReadInTurn(Value files, size_t index, uint64_t pick) {
  FileState& st = Files();
  if (st.multiPick != pick) return;  // a newer pick replaced this one
  if (index >= files.list()->size()) {
    if (st.onfilesready) st.onfilesready(files);
    return;
  }
  if (!st.chooser) {  // taken away since the pick
    if (st.onfilescancel) st.onfilescancel();
    return;
  }
  Value file = files.at(index);
  st.chooser->read(ChosenOf(file), [files, index, pick, file](plat::BytesRef bytes,
                                                              const std::string& error) {
    FileState& s = Files();
    if (s.multiPick != pick) return;
    if (!bytes) {
      ReportUnreadable(error);
      if (s.onfilescancel) s.onfilescancel();
      return;
    }
    file.set("D", bytes);
    ReadInTurn(files, index + 1, pick);
  });
}

// Takes a finished decode out of the table; its loader is released once its dispatch returned.
std::optional<PendingDecode> TakePending(const std::string& name) {
  auto& pending = Images().pending;
  auto it = pending.find(name);
  if (it == pending.end()) return std::nullopt;
  PendingDecode p = it->second;
  pending.erase(it);
  ReleaseLater(p.L);
  return p;
}

}  // namespace

void KH::LoadImage(plat::BytesRef bytes, ImageLoaded onimageloaded, const Value& data,
                   ImageFailed onfailed) {
  ImageState& st = Images();
  std::string name = "Ldr" + std::to_string(st.counter++);
  auto loader = std::make_shared<ILoader>();
  loader->name = name;
  loader->addListener("OnComplete", [name](plat::Event&) {
    std::optional<PendingDecode> p = TakePending(name);
    if (!p) return;
    Bitmap copy = p->L->GetBitmapData();
    if (p->C) p->C(copy, p->D.isNull() ? Value() : p->D);
  });
  loader->addListener("OnFailed", [name](plat::Event&) {
    std::optional<PendingDecode> p = TakePending(name);
    if (!p) return;
    if (p->OF) p->OF(IsSet(p->D) ? p->D : Value());
  });
  st.pending[name] = PendingDecode{loader, std::move(onimageloaded), data, std::move(onfailed)};
  loader->LoadBytes(std::move(bytes));
}

size_t KH::PendingImageDecodes() { return Images().pending.size(); }

void KH::WaitForImageDecodes() {
  for (auto& [name, p] : Images().pending) {
    if (plat::ContentLoader* l = p.L->CurrentLoader()) l->waitForDecode();
  }
}

void KH::DropImageDecodes() { Images().pending.clear(); }

void KH::SetFileChooser(std::shared_ptr<plat::FileChooser> chooser) {
  Files().chooser = std::move(chooser);
}

void KH::SaveFile(const std::string& name, plat::BytesRef bytes) {
  if (Files().chooser) Files().chooser->save(name, std::move(bytes), nullptr);
}

Value KH::FormatFileData(const plat::ChosenFile& file) {
  Value v = Value::NewRecord();
  v.set("F", file.path);
  v.set("NE", file.name);
  v.set("N", GetFileName(file.name));
  v.set("S", static_cast<double>(file.size));
  v.set("T", GetFileType(file.name));
  v.set("D", plat::Bytes::Make());
  return v;
}

void KH::LoadFile(const Value& file, FileLoaded onfileloaded) {
  FileState& st = Files();
  if (!st.chooser || !file.isRecord()) return;
  st.chooser->read(ChosenOf(file), [file, onfileloaded](plat::BytesRef bytes, const std::string&) {
    // A file that cannot be read is not reported as read: its callback does not run.
    if (!bytes) return;
    file.set("D", bytes);
    if (onfileloaded) onfileloaded(file);
  });
}

void KH::BrowseForFile(const std::string& title, const std::string& types,
                       FileLoaded onfileloaded, bool preloadfile, FileCancel onfilecancel) {
  FileState& st = Files();
  st.onfileloaded = std::move(onfileloaded);
  st.onfilecancel = std::move(onfilecancel);
  st.preloadfile = preloadfile;
  if (!st.chooser) {
    if (st.onfilecancel) st.onfilecancel();
    return;
  }
  st.chooser->pick(title, FilterOf(title, types), false, [](std::vector<plat::ChosenFile> files) {
    FileState& s = Files();
    if (files.empty()) {
      if (s.onfilecancel) s.onfilecancel();
      return;
    }
    Value record = FormatFileData(files.front());
    if (s.preloadfile) {
      ReadPicked(record, s.onfileloaded, s.onfilecancel);
    } else if (s.onfileloaded) {
      s.onfileloaded(record);
    }
  });
}

void KH::BrowseForFiles(const std::string& title, const std::string& types,
                        FilesReady onfilesready, bool preloadfiles, FileCancel onfilescancel) {
  FileState& st = Files();
  st.onfilesready = std::move(onfilesready);
  st.onfilescancel = std::move(onfilescancel);
  st.preloadfiles = preloadfiles;
  uint64_t pick = ++st.multiPick;
  if (!st.chooser) {
    if (st.onfilescancel) st.onfilescancel();
    return;
  }
  st.chooser->pick(title, FilterOf(title, types), true,
                   [pick](std::vector<plat::ChosenFile> files) {
                     FileState& s = Files();
                     if (s.multiPick != pick) return;
                     if (files.empty()) {
                       if (s.onfilescancel) s.onfilescancel();
                       return;
                     }
                     Value list = Value::NewList();
                     for (const auto& f : files) list.push(FormatFileData(f));
                     if (s.preloadfiles) {
                       ReadInTurn(list, 0, pick);
                     } else if (s.onfilesready) {
                       s.onfilesready(list);
                     }
                   });
}
