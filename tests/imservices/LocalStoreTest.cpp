// The interface manager's local store over a real SQLite file and the sealed-file protected
// storage, in a temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "KE.h"
#include "KH.h"
#include "plat/store/SecretStore.h"
#include "plat/store/Store.h"
#include "sys/IM.h"

namespace {

using plat::Value;

// Each test gets its own temporary folder holding both the SQLite file and the sealed file. Tests
// act through the manager, open the same files directly to plant or inspect data, and call Reopen
// to check what survives a restart.
class LocalStoreTest : public ::testing::Test {
 protected:
  LocalStoreTest() {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string; afterwards it
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "imstore-XXXXXX").string();
    dir = ::mkdtemp(pattern.data()) ? pattern : std::string();
    Reopen();
  }
  ~LocalStoreTest() override {
    im.reset();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A new interface manager on the same files: what the next start of the game sees.
  void Reopen() {
    // The old manager is destroyed before its successor opens the same files. The log belongs to
    // the fixture, so lines from earlier managers stay in it.
    im.reset();
    im = std::make_unique<IM>();
    im->SetLogSink([this](const std::string& line) { log.push_back(line); });
    im->SetLocalStore(std::make_unique<plat::Store>(StorePath()), MakeSecret());
  }
  // With the secret service off, the record goes to the test's folder and not to the desktop's
  // keyring, so tests neither need nor touch one.
  std::unique_ptr<plat::SecretStore> MakeSecret() const {
    plat::SecretStore::Options o;
    o.directory = dir;
    o.useSecretService = false;
    return std::make_unique<plat::SecretStore>(o);
  }
  std::string StorePath() const { return dir + "/store.sqlite"; }
  std::string FileText(const std::string& path) const {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  std::string dir;
  std::unique_ptr<IM> im;
  std::vector<std::string> log;
};

Value Rec(const char* k, Value v) {
  Value r = Value::NewRecord();
  r.set(k, std::move(v));
  return r;
}

// The first pass reads from the manager that wrote the values, the second from a new one on the
// same files. Null, false, zero and "" are the cases easily confused with each other or with a
// missing key, so the kind is compared as well as the content.
TEST_F(LocalStoreTest, ValuesComeBackAsTheyWereSetAcrossARestart) {
  struct Case {
    const char* key;
    Value value;
  };
  const Case cases[] = {
      {"null", Value(nullptr)},
      {"false", Value(false)},
      {"zero", Value(0)},
      {"empty", Value("")},
      {"volume", Rec("Music", 0.075)},
      {"bytes", Value(plat::Bytes::FromText("words"))},
      {"list", Value::NewList()},
  };
  EXPECT_TRUE(im->GetLocalData("never").isAbsent());
  for (const Case& c : cases) im->SetLocalData(c.key, c.value);
  for (int start = 0; start < 2; ++start) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (start ? " after restart" : ""));
      Value got = im->GetLocalData(c.key);
      EXPECT_EQ(got.kind(), c.value.kind());
      EXPECT_TRUE(got.deepEquals(c.value));
    }
    EXPECT_TRUE(im->GetLocalData("never").isAbsent());
    Reopen();
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(LocalStoreTest, EachValueIsKeptAsItsRecordEncoding) {
  im->SetLocalData("Volume", Rec("Global", 1));
  plat::Store raw(StorePath());
  std::optional<plat::Bytes> bytes = raw.get("Volume");
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(KH::DecodeData(*bytes).deepEquals(Rec("Global", 1)));
}

// Three bytes that do not decode as a record stand in for a damaged value. Reading it must give
// absent and one log line naming the key, and the key must remain writable.
TEST_F(LocalStoreTest, UnreadableValueReadsAsAbsentAndIsLogged) {
  {
    // The inner scope closes this second connection before the manager is reopened.
    plat::Store raw(StorePath());
    raw.set("ControllerSize", plat::Bytes(std::vector<uint8_t>{1, 2, 3}));
  }
  Reopen();
  EXPECT_TRUE(im->GetLocalData("ControllerSize").isAbsent());
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("ControllerSize"), std::string::npos);
  im->SetLocalData("ControllerSize", 2);
  EXPECT_EQ(im->GetLocalData("ControllerSize").numberOr(0), 2);
}

// Covers the move from the plain store to protected storage: a plain record is still readable, and
// the first write through the manager puts the new one under protection and deletes the plain
// copy.
TEST_F(LocalStoreTest, LoginRecordLivesProtectedAndReplacesAPlainOne) {
  Value login = Value::NewRecord();
  login.set("Email", "ann@example.org");
  login.set("Password", "9876543210123");
  {
    plat::Store raw(StorePath());
    raw.set("logindata", *KH::EncodeData(login));
  }
  Reopen();
  // An older plain record is still read.
  EXPECT_TRUE(im->GetLocalData("logindata").deepEquals(login));

  Value fresh = Value::NewRecord();
  fresh.set("Email", "ann@example.org");
  fresh.set("Password", "5550001112223");
  im->SetLocalData("logindata", fresh);
  {
    plat::Store raw(StorePath());
    EXPECT_FALSE(raw.has("logindata")) << "the plain copy must go once the protected one exists";
  }
  Reopen();
  EXPECT_TRUE(im->GetLocalData("logindata").deepEquals(fresh));
  plat::SecretStore secret = *MakeSecret();
  std::optional<plat::Bytes> sealed = secret.read();
  ASSERT_TRUE(sealed);
  EXPECT_TRUE(KH::DecodeData(*sealed).deepEquals(fresh));
  // Searches the raw bytes of every file in the folder, the database included, for the new
  // password, so a plain copy left in any of them fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(FileText(entry.path().string()).find("5550001112223"), std::string::npos)
        << entry.path();
  }
}

// Logging out removes the record from protected storage and any plain copy an older version left,
// so the next start has nothing to log in with; other values stay.
TEST_F(LocalStoreTest, RemovedLoginRecordIsGoneFromBothStoresAcrossARestart) {
  Value login = Value::NewRecord();
  login.set("Email", "ann@example.org");
  login.set("Password", "9876543210123");
  im->SetLocalData("logindata", login);
  im->SetLocalData("Volume", Rec("Global", 0.5));
  {
    plat::Store raw(StorePath());
    raw.set("logindata", *KH::EncodeData(login));  // an older version's plain copy as well
  }
  im->RemoveLocalData("logindata");
  // Removing a key that was never set must do no harm.
  im->RemoveLocalData("never");
  Reopen();
  EXPECT_TRUE(im->GetLocalData("logindata").isAbsent());
  // Both places are checked directly, since a read through the manager alone would not tell which
  // of them still held a copy.
  EXPECT_FALSE(MakeSecret()->read());
  EXPECT_FALSE(plat::Store(StorePath()).has("logindata"));
  EXPECT_TRUE(im->GetLocalData("Volume").deepEquals(Rec("Global", 0.5)));

  im->RemoveLocalData("Volume");
  EXPECT_TRUE(im->GetLocalData("Volume").isAbsent());
}

// The second call offers 52, but the stored 40 wins: options already on disk are not overwritten
// by a later start.
TEST_F(LocalStoreTest, InterfaceOptionsAreWrittenOnTheFirstStartOnly) {
  im->KeepInterfaceOptions(Rec("InterfaceSize", 40));
  Reopen();
  im->KeepInterfaceOptions(Rec("InterfaceSize", 52));
  EXPECT_EQ(im->GetLocalData("interfaceoptions").get("InterfaceSize").numberOr(0), 40);
}

}  // namespace
