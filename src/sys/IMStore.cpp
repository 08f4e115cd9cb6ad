// IM: the local store of named values, with the login record in protected storage.
#include "KH.h"
#include "plat/Log.h"
#include "plat/store/SecretStore.h"
#include "plat/store/Store.h"
#include "sys/IM.h"

void IM::SetLocalStore(std::unique_ptr<plat::Store> store,
                       std::unique_ptr<plat::SecretStore> secret) {
  LocalStore = std::move(store);
  Secret = std::move(secret);
  StoresOpened = true;
}

void IM::StoreLog(const std::string& line) const {
  if (LogSink) {
    LogSink(plat::Log::Instance().masked(line));
  } else {
    plat::LogWarning("store", line);
  }
}

// A store that cannot be opened leaves the game running without kept settings rather than not
// starting at all; the reason is logged.
void IM::OpenStores() {
  if (StoresOpened) return;
  StoresOpened = true;
  try {
    std::string note;
    LocalStore = plat::Store::OpenOrSetAside(plat::Store::DefaultPath(AppName), &note);
    if (!note.empty()) StoreLog(note);
  } catch (const plat::StoreError& e) {
    StoreLog(std::string("local store unavailable: ") + e.what());
  }
  try {
    plat::SecretStore::Options options;
    options.directory = plat::Store::DataDirectory(AppName);
    options.name = LoginDataKey;
    options.application = AppName;
    Secret = std::make_shared<plat::SecretStore>(options);
    if (!Secret->note().empty()) StoreLog(Secret->note());
  } catch (const std::exception& e) {
    StoreLog(std::string("protected storage unavailable: ") + e.what());
  }
}

// A value that does not decode reads as absent, so one damaged entry cannot stop the start-up.
plat::Value IM::DecodeStored(const std::string& id, const plat::Bytes& bytes) {
  try {
    return KH::DecodeData(bytes);
  } catch (const std::exception& e) {
    StoreLog("stored value \"" + id + "\" cannot be read (" + e.what() + "); treated as absent");
    return plat::Value();
  }
}

plat::Value IM::GetLocalData(const std::string& id) {
  OpenStores();
  if (id == LoginDataKey) return GetLoginRecord();
  if (!LocalStore) return plat::Value();
  std::optional<plat::Bytes> bytes;
  try {
    bytes = LocalStore->get(id);
  } catch (const plat::StoreError& e) {
    StoreLog(std::string("local store read failed: ") + e.what());
    return plat::Value();
  }
  if (!bytes) return plat::Value();
  return DecodeStored(id, *bytes);
}

void IM::SetLocalData(const std::string& id, const plat::Value& data) {
  OpenStores();
  plat::BytesRef encoded = KH::EncodeData(data);
  if (id == LoginDataKey) {
    SetLoginRecord(encoded);
    return;
  }
  if (!LocalStore) {
    StoreLog("no local store: \"" + id + "\" is not kept");
    return;
  }
  try {
    LocalStore->set(id, *encoded);
  } catch (const plat::StoreError& e) {
    StoreLog(std::string("local store write failed: ") + e.what());
  }
}

void IM::RemoveLocalData(const std::string& id) {
  OpenStores();
  if (id == LoginDataKey && Secret) {
    try {
      Secret->erase();
    } catch (const plat::SecretError& e) {
      StoreLog(std::string("protected login record cannot be removed: ") + e.what());
    }
  }
  if (!LocalStore) return;
  try {
    LocalStore->remove(id);
  } catch (const plat::StoreError& e) {
    StoreLog(std::string("local store write failed: ") + e.what());
  }
}

// The protected record first; a record an older version left in the plain store is still read.
plat::Value IM::GetLoginRecord() {
  if (Secret) {
    try {
      std::optional<plat::Bytes> sealed = Secret->read();
      if (sealed) return DecodeStored(LoginDataKey, *sealed);
    } catch (const plat::SecretError& e) {
      StoreLog(std::string("protected login record cannot be read: ") + e.what());
    }
  }
  if (!LocalStore) return plat::Value();
  try {
    std::optional<plat::Bytes> plain = LocalStore->get(LoginDataKey);
    if (plain) return DecodeStored(LoginDataKey, *plain);
  } catch (const plat::StoreError& e) {
    StoreLog(std::string("local store read failed: ") + e.what());
  }
  return plat::Value();
}

// Written protected only; once that worked, a plain copy is removed. Without protected storage
// the record is not kept at all: it holds a password equivalent.
void IM::SetLoginRecord(const plat::BytesRef& encoded) {
  if (!Secret) {
    StoreLog("no protected storage: the login record is not kept");
    return;
  }
  try {
    Secret->write(*encoded);
  } catch (const plat::SecretError& e) {
    StoreLog(std::string("protected storage refused the login record: ") + e.what());
    return;
  }
  if (!LocalStore) return;
  try {
    LocalStore->remove(LoginDataKey);
  } catch (const plat::StoreError& e) {
    StoreLog(std::string("local store write failed: ") + e.what());
  }
}

void IM::KeepInterfaceOptions(const plat::Value& defaultOptions) {
  if (GetLocalData("interfaceoptions").isAbsent()) SetLocalData("interfaceoptions", defaultOptions);
}
