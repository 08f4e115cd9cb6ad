#pragma once
// Protected storage of one small record of bytes (the login record). Where a Secret Service
// (desktop keyring) answers on the session bus, the record lives there. Otherwise it is kept in the
// data directory as a file sealed with XSalsa20-Poly1305 under a random key kept in a key file of
// mode 0600 beside it: the record is never on the disk in the clear, and a damaged file or a wrong
// key gives a SecretError, never garbage.

#include <optional>
#include <stdexcept>
#include <string>

#include "plat/Bytes.h"

namespace plat {

class SecretError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SecretStore {
 public:
  enum class Backend { SecretService, SealedFile };

  struct Options {
    // Folder of the sealed file and its key file (Store::DataDirectory of the application).
    std::string directory;
    // Names the record: the keyring attribute and the files "<name>.sealed" and "<name>.key".
    std::string name = "logindata";
    // Application name given to the keyring as an attribute, so records of other programs never
    // collide with ours.
    std::string application = "hoverracer";
    // Ask the session bus for a Secret Service at all; off, the sealed file is always used.
    bool useSecretService = true;
    // How long the probe waits for the session bus to answer whether a Secret Service runs.
    int probeTimeoutMs = 300;
  };

  // Chooses the backend once (the probe runs here) and tidies the sealed-file backend's files:
  // temporaries left by an interrupted write are removed, the files are set back to mode 0600,
  // and a key file that can never work (wrong size, a link, a folder, or missing beside a sealed
  // file) is renamed aside together with its sealed file ("<file>.damaged", a free number
  // appended when needed), so that the next write starts a fresh pair. Throws SecretError when
  // `directory` is empty.
  explicit SecretStore(Options options);

  // A line saying what opening had to set aside, to be logged once; empty when nothing was.
  const std::string& note() const { return note_; }

  Backend backend() const { return backend_; }
  const char* backendName() const;

  // The stored record; no value when nothing is stored. Throws SecretError when a record exists but
  // cannot be opened (damaged, wrong key, unreadable, keyring refused).
  std::optional<Bytes> read() const;
  // Replaces the record; on the disk or in the keyring when it returns. Throws SecretError.
  void write(const Bytes& record);
  // Forgets the record (keyring entry and sealed file); the key file stays for the next write.
  void erase();

  // Paths of the sealed-file backend (also used when the keyring holds nothing yet).
  std::string sealedPath() const;
  std::string keyPath() const;

  // Largest record accepted: the login record is far smaller; a larger sealed file is damaged.
  static constexpr size_t MaxRecordSize = 64 * 1024;
  // Size of the key file: one XSalsa20-Poly1305 key.
  static constexpr size_t KeySize = 32;
  // Each file is written as "<file>" + TempInfix + 16 hex digits, then renamed into place.
  static constexpr const char* TempInfix = ".tmp-";

 private:
  bool probeSecretService() const;
  void tidySealedFiles();
  std::optional<Bytes> readKeyring() const;
  void writeKeyring(const Bytes& record) const;
  void eraseKeyring() const;
  std::optional<Bytes> readSealed() const;
  void writeSealed(const Bytes& record) const;
  void eraseSealed() const;

  Options options_;
  Backend backend_ = Backend::SealedFile;
  std::string note_;
};

}  // namespace plat
