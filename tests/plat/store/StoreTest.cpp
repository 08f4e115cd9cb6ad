#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool Contains(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
         haystack.end();
}

// The b-tree pages of a closed store file, read the way the file format lays them out, so that a
// test can damage one page as a bad sector or a torn write would.
class StorePages {
 public:
  explicit StorePages(const std::string& path) : path_(path), bytes_(FileBytes(path)) {
    pageSize_ = U16(bytes_.data() + 16);
    if (pageSize_ == 1) pageSize_ = 65536;
    usable_ = pageSize_ - bytes_.at(20);
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'items'", -1, &q,
                       nullptr);
    if (sqlite3_step(q) == SQLITE_ROW) root_ = static_cast<uint32_t>(sqlite3_column_int(q, 0));
    sqlite3_finalize(q);
    sqlite3_close(db);
  }
  void save() const { WriteFileBytes(path_, bytes_); }

  uint32_t root() const { return root_; }
  // Interior pages of an index b-tree (the table has no rowid) have type 2.
  bool interior(uint32_t page) const { return at(page, 0) == 0x02; }
  size_t cells(uint32_t page) const { return U16(&at(page, 3)); }
  // Offset, within the file, of the 4-byte left child pointer that starts cell `i`.
  size_t childField(uint32_t page, size_t i) const {
    return Offset(page) + U16(&at(page, 12 + 2 * i));
  }
  uint32_t child(uint32_t page, size_t i) const { return U32(&bytes_.at(childField(page, i))); }
  // Offset of the 4-byte first-overflow-page pointer of cell `i` of an interior page, after the
  // part of the payload kept on the page itself.
  size_t overflowField(uint32_t page, size_t i) const {
    size_t at = childField(page, i) + 4;
    uint64_t payload = 0;
    for (int n = 0; n < 9; ++n) {
      uint8_t b = bytes_.at(at++);
      payload = (payload << 7) | (b & 0x7f);
      if (b < 0x80) break;
    }
    const uint64_t maxLocal = (usable_ - 12) * 64 / 255 - 23;
    const uint64_t minLocal = (usable_ - 12) * 32 / 255 - 23;
    EXPECT_GT(payload, maxLocal) << "the cell has no overflow pages";
    uint64_t k = minLocal + (payload - minLocal) % (usable_ - 4);
    return at + static_cast<size_t>(k <= maxLocal ? k : minLocal);
  }
  void copy4(size_t from, size_t to) {
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(from), 4,
                bytes_.begin() + static_cast<std::ptrdiff_t>(to));
  }

 private:
  static uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
  static uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
  }
  size_t Offset(uint32_t page) const { return static_cast<size_t>(page - 1) * pageSize_; }
  const uint8_t& at(uint32_t page, size_t offset) const {
    return bytes_.at(Offset(page) + offset);
  }

  std::string path_;
  std::vector<uint8_t> bytes_;
  size_t pageSize_ = 0;
  size_t usable_ = 0;
  uint32_t root_ = 0;
};

// Makes every connection opened from now on start with secure_delete off, as it does with SQLite
// built from its own sources; the store must not depend on the build default.
class SecureDeleteOffByDefault {
 public:
  SecureDeleteOffByDefault() { sqlite3_auto_extension(Entry()); }
  ~SecureDeleteOffByDefault() { sqlite3_cancel_auto_extension(Entry()); }
  SecureDeleteOffByDefault(const SecureDeleteOffByDefault&) = delete;
  SecureDeleteOffByDefault& operator=(const SecureDeleteOffByDefault&) = delete;

 private:
  static int Init(sqlite3* db, const char**, const sqlite3_api_routines*) {
    return sqlite3_exec(db, "PRAGMA secure_delete=OFF", nullptr, nullptr, nullptr);
  }
  static void (*Entry())() { return reinterpret_cast<void (*)()>(&Init); }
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

// A value removed (as the login record is once protected storage holds it) leaves none of its bytes
// in the store's files, neither while the store stays open nor after it closed.
TEST_P(StoreModes, RemovedValueLeavesNoTraceInTheFiles) {
  SecureDeleteOffByDefault buildDefault;
  const std::string path = dir.file("s.sqlite");
  std::vector<uint8_t> secret;
  for (int i = 0; secret.size() < 6000; ++i) {
    const uint8_t group[] = {0xC5, 0x3A, 0x96, 0x0F, static_cast<uint8_t>(i)};
    secret.insert(secret.end(), std::begin(group), std::end(group));
  }
  const std::vector<uint8_t> shortSecret(secret.begin(), secret.begin() + 40);
  const std::vector<uint8_t> needle(secret.begin() + 5, secret.begin() + 29);
  auto traces = [&] {
    std::vector<std::string> found;
    for (const char* suffix : {"", "-wal", "-journal"}) {
      if (Contains(FileBytes(path + suffix), needle)) found.push_back(path + suffix);
    }
    return testing::PrintToString(found);
  };
  {
    Store store(path, options());
    for (int k = 0; k < 20; ++k) store.set("setting" + std::to_string(k), Of({1, 2, 3}));
    store.set("logindata", Bytes(secret));        // spills over several pages
    store.set("shortlogin", Bytes(shortSecret));  // kept inside a leaf page
    store.set("after", Of({4}));
    ASSERT_NE(traces(), "{}") << "the needle does not find the value at all";
    EXPECT_TRUE(store.remove("logindata"));
    EXPECT_TRUE(store.remove("shortlogin"));
    EXPECT_EQ(traces(), "{}") << "while open";
    EXPECT_EQ(store.get("after")->vector(), std::vector<uint8_t>({4}));
  }
  EXPECT_EQ(traces(), "{}") << "after close";
  EXPECT_EQ(Store(path, options()).get("setting7")->vector(), std::vector<uint8_t>({1, 2, 3}));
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

// Damage inside the b-tree that a plain read of the table walks past without an error: found when
// the store opens, the file set aside, and the store starts empty instead of answering from it.
TEST(Store, DamagedInteriorPageIsFoundAtOpenAndSetAside) {
  struct Damage {
    const char* name;
    // Damages a non-root interior page of the table.
    std::function<void(StorePages&, uint32_t)> apply;
  };
  const std::vector<Damage> damages = {
      // A get of that cell's key would read the next cell's value from the shared pages.
      {"overflow chain of one cell points into another's",
       [](StorePages& f, uint32_t page) {
         f.copy4(f.overflowField(page, 1), f.overflowField(page, 0));
       }},
      // Keys under the first child would read as never written.
      {"child pointer leads into a sibling's subtree",
       [](StorePages& f, uint32_t page) { f.copy4(f.childField(page, 1), f.childField(page, 0)); }},
  };
  auto valueOf = [](int i) {
    std::vector<uint8_t> v(1100);
    for (size_t k = 0; k < v.size(); ++k) v[k] = static_cast<uint8_t>(i * 31 + k);
    return v;
  };
  const int rows = 150;
  auto keyOf = [](int i) { return "ghost" + std::to_string(1000 + i); };
  for (const auto& d : damages) {
    TempFolder dir;
    const std::string path = dir.file("store.sqlite");
    {
      Store store(path);
      for (int i = 0; i < rows; ++i) store.set(keyOf(i), Bytes(valueOf(i)));
    }
    StorePages pages(path);
    ASSERT_TRUE(pages.interior(pages.root())) << "too few rows for a tree of three levels";
    uint32_t inner = pages.child(pages.root(), 0);
    ASSERT_TRUE(pages.interior(inner)) << "too few rows for a tree of three levels";
    ASSERT_GE(pages.cells(inner), 2u);
    d.apply(pages, inner);
    pages.save();
    const auto damagedBytes = FileBytes(path);

    std::string note;
    auto store = Store::OpenOrSetAside(path, &note);
    ASSERT_TRUE(store) << d.name;
    EXPECT_NE(note.find(".damaged"), std::string::npos) << d.name << ": " << note;
    EXPECT_EQ(FileBytes(path + ".damaged"), damagedBytes) << d.name;
    std::vector<std::string> wrong, answered;
    for (int i = 0; i < rows; ++i) {
      auto got = store->get(keyOf(i));
      if (got && got->vector() != valueOf(i)) wrong.push_back(keyOf(i));
      if (got) answered.push_back(keyOf(i));
    }
    EXPECT_TRUE(wrong.empty()) << d.name << ": wrong bytes for " << testing::PrintToString(wrong);
    EXPECT_TRUE(answered.empty()) << d.name << ": " << answered.size() << " keys answered";
    store->set("fresh", Of({1}));
    EXPECT_EQ(store->get("fresh")->vector(), std::vector<uint8_t>({1})) << d.name;
  }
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
