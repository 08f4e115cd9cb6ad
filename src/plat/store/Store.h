#pragma once
// The persistent key-value store of the device: one SQLite file holding key (text) -> value bytes.
// The store keeps bytes as given; encoding and decoding values is the caller's business. Every set
// is durable when it returns. Not thread-safe: the store belongs to the main thread.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "plat/Bytes.h"

struct sqlite3;

namespace plat {

// Any failure of the store file: it cannot be created or opened, it is not a database or is
// damaged, it stays locked by another process, or the disk refused a write. The text names the
// file and the cause.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& what, bool damaged = false)
      : std::runtime_error(what), damaged_(damaged) {}
  // The file exists but is not a store or its pages are damaged.
  bool damaged() const { return damaged_; }

 private:
  bool damaged_;
};

class Store {
 public:
  struct Options {
    // Write-ahead log (default) or the classic rollback journal; both are durable on return.
    bool writeAheadLog = true;
    // How long a set waits for another process's lock before giving up with a StoreError.
    int busyTimeoutMs = 2000;
  };

  // Opens the store file, creating it and its directory when missing, and checks the structure of
  // every page: a damaged file throws StoreError with damaged() set. Throws StoreError.
  explicit Store(std::string path);
  Store(std::string path, Options options);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens the store; when the file exists but is not a readable store, it is renamed aside (to the
  // path + ".damaged", a free number appended when needed) so its bytes survive for inspection, and
  // a fresh store takes its place. `note` receives a line saying what was done, or stays empty.
  // Errors other than a damaged file (no permission, locked, disk full) still throw StoreError.
  static std::unique_ptr<Store> OpenOrSetAside(const std::string& path, std::string* note);
  static std::unique_ptr<Store> OpenOrSetAside(const std::string& path, std::string* note,
                                               Options options);

  // The user's data directory for the application: $XDG_DATA_HOME/<app> when XDG_DATA_HOME is an
  // absolute path, else $HOME/.local/share/<app>. Created (mode 0700) when missing. Throws
  // StoreError when neither variable gives a usable place.
  static std::string DataDirectory(std::string_view appName);
  // DataDirectory(appName) + "/store.sqlite".
  static std::string DefaultPath(std::string_view appName);

  // get, set and remove throw StoreError too; damage found only now has damaged() set, and the
  // caller decides whether to carry on without the store or to reopen it with OpenOrSetAside.

  // The bytes stored under the key; no value when nothing is stored (an empty block is a value).
  std::optional<Bytes> get(std::string_view key) const;
  bool has(std::string_view key) const { return get(key).has_value(); }
  // Stores the bytes under the key, replacing what was there; on the disk when it returns.
  void set(std::string_view key, const Bytes& value);
  void set(std::string_view key, const uint8_t* data, size_t size);
  // Forgets the key; true when it held a value. Its bytes are overwritten in the file, not merely
  // unlinked, and the write-ahead log is emptied unless another process is reading it.
  bool remove(std::string_view key);

  const std::string& path() const { return path_; }

 private:
  class Statement;
  void open();
  void checkPages();
  void check(int rc, const char* what) const;
  [[noreturn]] void fail(int rc, const char* what) const;

  std::string path_;
  Options options_;
  sqlite3* db_ = nullptr;
};

}  // namespace plat
