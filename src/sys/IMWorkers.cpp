// IM: background workers, their shared objects and the worker program's start.
#include <stdexcept>

#include "KE.h"
#include "KH.h"
#include "plat/Log.h"
#include "sys/IM.h"

namespace {
// The metrics a worker receives; SIOF, EmbdFont, DrawBounds and Server stay behind.
const char* const kHandedOver[] = {"ITS", "IOF", "SPS", "FNT", "TXS", "LNS"};
}  // namespace

// InitWorkerProgram reads back the same key list, so a metric added to kHandedOver travels without
// further changes on either side.
plat::Value IM::HandOverRecord() const {
  plat::Value rec = plat::Value::NewRecord();
  for (const char* key : kHandedOver) rec.set(key, KE::DAT.get(key));
  return rec;
}

std::shared_ptr<plat::Worker> IM::CreateWorker(const std::string& wkrid,
                                               const std::string& classtype) {
  // A worker still recorded under this id would otherwise run on unseen; end it first.
  DeleteWorker(wkrid);
  // The worker has to be in its entry before CreateSharedByteArray is called: that looks the entry
  // up by id and refuses one without a worker. The worker is returned without being started here.
  WorkerEntry& entry = Workers[wkrid];
  entry = WorkerEntry{};
  auto worker = std::make_shared<plat::Worker>(&KE::RunWorkerProgram);
  worker->setShared("WorkerClassType", plat::Value(classtype));
  entry.wkr = worker;
  plat::BytesRef handOver = KH::EncodeData(HandOverRecord());
  CreateSharedByteArray(wkrid, "WorkerIntData", plat::Value(handOver));
  return worker;
}

// Records the object under its id and passes it to the worker, replacing an earlier one of that
// id. Without data it makes a new shared buffer; without a worker it logs a warning and returns
// none.
plat::Shared IM::CreateSharedByteArray(const std::string& wkrid, const std::string& id,
                                       plat::Shared data) {
  auto it = Workers.find(wkrid);
  if (it == Workers.end() || !it->second.wkr) {
    plat::LogWarning("sys", "no worker \"" + wkrid + "\" to share \"" + id + "\" with");
    return {};
  }
  if (data.isNone()) data = plat::Shared(plat::SharedBytes::Make());
  it->second.SharedByteArrays[id] = data;
  it->second.wkr->setShared(id, data);
  return data;
}

plat::Shared IM::GetSharedByteArray(const std::string& wkrid, const std::string& id) const {
  auto it = Workers.find(wkrid);
  if (it == Workers.end()) return {};
  auto found = it->second.SharedByteArrays.find(id);
  return found == it->second.SharedByteArrays.end() ? plat::Shared() : found->second;
}

// Stops the worker before its entry, with the shared objects listed there, is dropped. An unknown
// id is ignored.
void IM::DeleteWorker(const std::string& wkrid) {
  auto it = Workers.find(wkrid);
  if (it == Workers.end()) return;
  if (it->second.wkr) it->second.wkr->terminate();
  Workers.erase(it);
}

// Runs inside the worker. The metrics are put into KE::DAT before the class is created, so its
// constructor can already read them. Missing hand-over data or an unknown class name ends in an
// exception.
void IM::InitWorkerProgram() {
  plat::Worker* worker = plat::Worker::Current();
  const plat::Value intData = worker->getShared("WorkerIntData").value();
  if (!intData.isBytes()) throw std::runtime_error("the worker has no \"WorkerIntData\"");
  const plat::Value rec = KH::DecodeData(intData.bytes());
  for (const char* key : kHandedOver) KE::DAT.set(key, rec.get(key));
  const std::string classtype = worker->getShared("WorkerClassType").value().textOr("");
  WkrClassObj = plat::WorkerClasses::Create(classtype);
  if (!WkrClassObj) throw std::runtime_error("no worker class \"" + classtype + "\"");
}
