#include "plat/store/Store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plat {

namespace {

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return slash == 0 ? "/" : "";
  return path.substr(0, slash);
}

// Creates each missing folder of `dir` with mode 0700: the store may hold personal settings.
void MakeDirectories(const std::string& dir) {
  if (dir.empty()) return;
  std::string sofar;
  size_t pos = 0;
  while (pos != std::string::npos) {
    size_t next = dir.find('/', pos + 1);
    sofar = dir.substr(0, next);
    pos = next;
    if (sofar.empty() || sofar == "/") continue;
    if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST) {
      throw StoreError("cannot create folder " + sofar + ": " + std::strerror(errno));
    }
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw StoreError("not a folder: " + dir);
  }
}

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

// One prepared statement, finalized on every path out.
class Store::Statement {
 public:
  Statement(const Store& store, const char* sql) : store_(store) {
    store_.check(sqlite3_prepare_v2(store_.db_, sql, -1, &stmt_, nullptr), "prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bindText(int index, std::string_view text) {
    store_.check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT),
                 "bind key");
  }
  // SQLite turns a blob bound from a null pointer into NULL, so an empty block is bound as a
  // zero-length blob to stay a value.
  void bindBlob(int index, const uint8_t* data, size_t size) {
    int rc = size == 0 ? sqlite3_bind_zeroblob(stmt_, index, 0)
                       : sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT);
    store_.check(rc, "bind value");
  }
  // True while rows come; throws on an error.
  bool step(const char* what) {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    store_.fail(rc, what);
  }
  Bytes blob(int column) const {
    const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    return p && n > 0 ? Bytes(p, static_cast<size_t>(n)) : Bytes();
  }
  std::string text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : "";
  }
  int columnType(int column) const { return sqlite3_column_type(stmt_, column); }

 private:
  const Store& store_;
  sqlite3_stmt* stmt_ = nullptr;
};

Store::Store(std::string path) : Store(std::move(path), Options{}) {}

Store::Store(std::string path, Options options) : path_(std::move(path)), options_(options) {
  if (path_.empty()) throw StoreError("local store: empty file path");
  MakeDirectories(ParentOf(path_));
  try {
    open();
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Store::~Store() { sqlite3_close(db_); }

void Store::open() {
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) fail(rc, "open");
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
  // Deleted values are overwritten in their pages, whatever default this SQLite was built with: a
  // record that moved to protected storage must not stay readable in free space.
  check(sqlite3_exec(db_, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr),
        "set secure delete");
  checkPages();
  // The journal mode is read back: a file on a system without shared memory keeps its old mode,
  // which is still durable with synchronous=FULL.
  const char* journal =
      options_.writeAheadLog ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
  {
    Statement mode(*this, journal);
    while (mode.step("set journal mode")) {
    }
  }
  check(sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), "set synchronous");
  check(sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS items ("
                     " key TEXT PRIMARY KEY NOT NULL,"
                     " value BLOB NOT NULL) WITHOUT ROWID",
                     nullptr, nullptr, nullptr),
        "create table");
}

// A damaged page is found before anything is read or written, not by a later get that might
// otherwise return another value's bytes. The structural check reads every page once, which the
// few kilobytes of this store make cheap; it runs before the journal mode is set so that a
// damaged file is left exactly as found.
void Store::checkPages() {
  Statement q(*this, "PRAGMA quick_check(1)");
  std::string verdict = q.step("check") ? q.text(0) : "no verdict";
  if (verdict == "ok") return;
  size_t newline = verdict.find('\n');
  if (verdict.rfind("*** ", 0) == 0 && newline != std::string::npos)
    verdict = verdict.substr(newline + 1);
  throw StoreError("local store " + path_ + ": check failed: " + verdict +
                       " (the file is not a store or is damaged)",
                   true);
}

std::unique_ptr<Store> Store::OpenOrSetAside(const std::string& path, std::string* note) {
  return OpenOrSetAside(path, note, Options{});
}

std::unique_ptr<Store> Store::OpenOrSetAside(const std::string& path, std::string* note,
                                             Options options) {
  if (note) note->clear();
  try {
    return std::make_unique<Store>(path, options);
  } catch (const StoreError& first) {
    std::error_code ec;
    // Only a file that SQLite calls damaged is moved; anything else is not ours to touch.
    if (!first.damaged() || !std::filesystem::is_regular_file(path, ec)) throw;
    std::string aside = path + ".damaged";
    for (int n = 2; std::filesystem::exists(aside, ec); ++n)
      aside = path + ".damaged" + std::to_string(n);
    std::filesystem::rename(path, aside, ec);
    if (ec)
      throw StoreError(std::string(first.what()) + "; moving it aside failed: " + ec.message());
    // The log and journal belong to the damaged file and go aside with it; the shared-memory
    // index is rebuilt from them and can simply go.
    for (const char* suffix : {"-wal", "-journal"}) {
      if (std::filesystem::exists(path + suffix, ec))
        std::filesystem::rename(path + suffix, aside + suffix, ec);
    }
    std::filesystem::remove(path + "-shm", ec);
    if (note) *note = std::string(first.what()) + "; moved to " + aside + " and started afresh";
    return std::make_unique<Store>(path, options);
  }
}

std::string Store::DataDirectory(std::string_view appName) {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      throw StoreError("local store: neither XDG_DATA_HOME nor HOME names an absolute folder");
    }
    base = std::string(home) + "/.local/share";
  }
  std::string dir = base + "/" + std::string(appName);
  MakeDirectories(dir);
  return dir;
}

std::string Store::DefaultPath(std::string_view appName) {
  return DataDirectory(appName) + "/store.sqlite";
}

std::optional<Bytes> Store::get(std::string_view key) const {
  Statement q(*this, "SELECT value FROM items WHERE key = ?1");
  q.bindText(1, key);
  if (!q.step("read")) return std::nullopt;
  return q.blob(0);
}

void Store::set(std::string_view key, const Bytes& value) { set(key, value.data(), value.size()); }

void Store::set(std::string_view key, const uint8_t* data, size_t size) {
  Statement q(*this,
              "INSERT INTO items (key, value) VALUES (?1, ?2)"
              " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  q.bindText(1, key);
  q.bindBlob(2, data, size);
  q.step("write");
}

bool Store::remove(std::string_view key) {
  Statement q(*this, "DELETE FROM items WHERE key = ?1");
  q.bindText(1, key);
  q.step("remove");
  bool removed = sqlite3_changes(db_) > 0;
  // The write-ahead log still holds the page as it was before the delete (and older frames of
  // it), so it is copied back and emptied now. Best effort: a reader of another process can hold
  // it up, and the value is gone from the store either way.
  if (removed)
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  return removed;
}

void Store::check(int rc, const char* what) const {
  if (rc != SQLITE_OK) fail(rc, what);
}

void Store::fail(int rc, const char* what) const {
  std::string detail = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  std::string cause;
  int primary = rc & 0xff;
  if (IsDamage(rc)) {
    cause = " (the file is not a store or is damaged)";
  } else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    cause = " (locked by another program)";
  } else if (primary == SQLITE_FULL) {
    cause = " (disk full)";
  } else if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN) {
    cause = " (no permission or cannot open)";
  }
  throw StoreError("local store " + path_ + ": " + what + " failed: " + detail + cause,
                   IsDamage(rc));
}

}  // namespace plat
