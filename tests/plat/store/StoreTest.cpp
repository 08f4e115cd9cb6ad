#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "codec/RecordCodec.h"
#include "TempFolder.h"
#include "plat/store/Store.h"

using plat::Bytes;
using plat::Store;
using plat::StoreError;
using plat::Value;

namespace {

Bytes Of(std::initializer_list<uint8_t> bytes) { return Bytes(std::vector<uint8_t>(bytes)); }

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for one scope and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

struct ByteCase {
  const char* name;
  std::string key;
  Bytes value;
};

class StoreModes : public ::testing::TestWithParam<bool> {
 protected:
  Store::Options options() const {
    Store::Options o;
    o.writeAheadLog = GetParam();
    return o;
  }
  TempFolder dir;
};

}  // namespace

TEST_P(StoreModes, BytesRoundTripAndSurviveReopen) {
  std::vector<uint8_t> big(300 * 1024);
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  const std::vector<ByteCase> cases = {
      {"empty block is a value", "empty", Bytes()},
      {"single zero byte", "zero", Of({0})},
      {"zero bytes inside", "inner", Of({1, 0, 2, 0})},
      {"empty key", "", Of({9})},
      {"key with quote and unicode", "it's caf\xc3\xa9", Of({3})},
      {"key that looks like SQL", "x'); DROP TABLE items; --", Of({4})},
      {"large block", "big", Bytes(big)},
  };
  const std::string path = dir.file("store.sqlite");
  {
    Store store(path, options());
    for (const auto& c : cases) store.set(c.key, c.value);
    for (const auto& c : cases) {
      auto got = store.get(c.key);
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(got->vector(), c.value.vector()) << c.name;
    }
  }
  Store reopened(path, options());
  for (const auto& c : cases) {
    auto got = reopened.get(c.key);
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->vector(), c.value.vector()) << c.name;
  }
  EXPECT_FALSE(reopened.get("never written").has_value());
}

TEST_P(StoreModes, ReplaceAndRemove) {
  Store store(dir.file("s.sqlite"), options());
  store.set("k", Of({1, 2, 3}));
  store.set("k", Of({4}));
  EXPECT_EQ(store.get("k")->vector(), std::vector<uint8_t>({4}));
  EXPECT_TRUE(store.remove("k"));
  EXPECT_FALSE(store.remove("k"));
  EXPECT_FALSE(store.get("k").has_value());
  store.set("k", Bytes());
  EXPECT_TRUE(store.has("k"));
}

// A set must be committed when it returns: a second connection sees it at once, without the first
// one being closed.
TEST_P(StoreModes, SetIsVisibleToAnotherConnectionAtOnce) {
  const std::string path = dir.file("s.sqlite");
  Store writer(path, options());
  Store reader(path, options());
  writer.set("Volume", Of({7, 7}));
  ASSERT_TRUE(reader.get("Volume").has_value());
  EXPECT_EQ(reader.get("Volume")->vector(), std::vector<uint8_t>({7, 7}));
}

INSTANTIATE_TEST_SUITE_P(Journal, StoreModes, ::testing::Values(true, false), [](const auto& info) {
  return info.param ? "WriteAheadLog" : "Rollback";
});

// The values the settings rely on telling apart: each stored as its record encoding and read back
// equal after a restart, while a key never written stays absent.
TEST(Store, EncodedValuesSurviveRestart) {
  TempFolder dir;
  const std::vector<std::pair<std::string, Value>> values = {
      {"null", Value(nullptr)},  {"false", Value(false)},  {"zero", Value(0)},
      {"empty text", Value("")}, {"number", Value(0.075)},
  };
  {
    Store store(dir.file("s.sqlite"));
    for (const auto& [key, value] : values) store.set(key, *RecordCodec::Encode(value));
  }
  Store store(dir.file("s.sqlite"));
  for (const auto& [key, value] : values) {
    auto bytes = store.get(key);
    ASSERT_TRUE(bytes.has_value()) << key;
    Value back = RecordCodec::Decode(*bytes);
    EXPECT_EQ(back.kind(), value.kind()) << key;
    EXPECT_TRUE(back.deepEquals(value)) << key;
  }
  EXPECT_FALSE(store.get("absent").has_value());
}

TEST(Store, DamagedFileGivesClearErrorAndIsKeptAside) {
  TempFolder dir;
  const std::string path = dir.file("store.sqlite");
  const std::string junk(4096, 'x');
  WriteFile(path, junk);
  try {
    Store store(path);
    FAIL() << "a file that is not a store opened";
  } catch (const StoreError& e) {
    EXPECT_TRUE(e.damaged());
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  EXPECT_EQ(FileBytes(path).size(), junk.size()) << "the failed open changed the file";

  std::string note;
  auto store = Store::OpenOrSetAside(path, &note);
  ASSERT_TRUE(store);
  EXPECT_NE(note.find(".damaged"), std::string::npos) << note;
  EXPECT_EQ(FileBytes(path + ".damaged"), std::vector<uint8_t>(junk.begin(), junk.end()));
  store->set("k", Of({1}));
  EXPECT_TRUE(store->has("k"));

  // A second damaged file does not overwrite the first one set aside.
  store.reset();
  WriteFile(path, "again not a database, but long enough to have a header.......................");
  store = Store::OpenOrSetAside(path, &note);
  EXPECT_TRUE(std::filesystem::exists(path + ".damaged2"));
  EXPECT_EQ(FileBytes(path + ".damaged").size(), junk.size());
}

TEST(Store, HealthyFileIsNeverSetAside) {
  TempFolder dir;
  const std::string path = dir.file("store.sqlite");
  { Store(path).set("k", Of({5})); }
  std::string note = "stale";
  auto store = Store::OpenOrSetAside(path, &note);
  EXPECT_TRUE(note.empty());
  EXPECT_EQ(store->get("k")->vector(), std::vector<uint8_t>({5}));
}

TEST(Store, LockedFileGivesClearErrorAndKeepsValues) {
  TempFolder dir;
  const std::string path = dir.file("store.sqlite");
  Store::Options quick;
  quick.busyTimeoutMs = 0;
  Store store(path, quick);
  store.set("kept", Of({1}));

  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    store.set("kept", Of({2}));
    ADD_FAILURE() << "a set went through a lock";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    EXPECT_FALSE(e.damaged());
  }
  // A locked file is not damaged: it is never set aside.
  std::string note;
  EXPECT_THROW(Store::OpenOrSetAside(path, &note, quick)->set("x", Of({1})), StoreError);
  EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  EXPECT_EQ(store.get("kept")->vector(), std::vector<uint8_t>({1}));
  store.set("kept", Of({3}));
  EXPECT_EQ(store.get("kept")->vector(), std::vector<uint8_t>({3}));
}

TEST(Store, UnusablePathGivesStoreError) {
  TempFolder dir;
  WriteFile(dir.file("plainfile"), "x");
  EXPECT_THROW(Store(dir.file("plainfile/store.sqlite")), StoreError);
  EXPECT_THROW(Store(""), StoreError);
}

TEST(Store, DataDirectoryFollowsXdgThenHome) {
  TempFolder dir;
  {
    ScopedEnv xdg("XDG_DATA_HOME", dir.file("xdg").c_str());
    std::string got = Store::DataDirectory("racer");
    EXPECT_EQ(got, dir.file("xdg/racer"));
    struct stat st {};
    ASSERT_EQ(::stat(got.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(Store::DefaultPath("racer"), got + "/store.sqlite");
  }
  {
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
    ScopedEnv xdg("XDG_DATA_HOME", "relative/place");
    ScopedEnv home("HOME", dir.path().c_str());
    EXPECT_EQ(Store::DataDirectory("racer"), dir.file(".local/share/racer"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    EXPECT_THROW(Store::DataDirectory("racer"), StoreError);
  }
}
