/*
 * Keeps one record either in the keyring or in an encrypted file with a separate key file. The
 * constructor checks the options, tidies the files and picks the backend, which then stays fixed
 * for the object's life. read, write and erase go to that backend, but with the keyring in use
 * they also take care of a sealed file left from a time without one. New file contents go to a
 * private temporary, are flushed, and only then get their final name, so an interrupted write
 * leaves the earlier file whole. Failures surface as SecretError.
 */
#include "plat/store/SecretStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace plat {

namespace {

constexpr char Magic[4] = {'H', 'R', 'S', '1'};
// A sealed file is magic (4 bytes), nonce (24), then the box, which is 16 bytes of authentication
// tag plus the encrypted record. A 100-byte record thus gives 144 bytes.
constexpr size_t HeaderSize = sizeof(Magic) + crypto_secretbox_NONCEBYTES;

// Reads errno at the moment of the call, so no other system call may come between the failure and
// this.
std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// A file descriptor closed on every path out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closing reports write-back failures, so files that must be durable close through here.
  bool close() {
    // The descriptor is given up before closing, so the destructor cannot close the same number
    // again after it may have been reused.
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The sealing key, wiped from memory when it goes.
struct Key {
  std::array<uint8_t, crypto_secretbox_KEYBYTES> bytes{};
  ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

// A write may take fewer bytes than asked; the loop goes on from where it stopped and repeats a
// call that a signal interrupted.
void WriteAll(int fd, const uint8_t* p, size_t n, const std::string& path) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) throw SecretError(Errno("cannot write " + path));
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Reads a whole file of at most `limit` bytes; no value when it does not exist.
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path, size_t limit) {
  // Not blocking: a pipe put in the file's place must give an error, not hang the read.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  // Only a missing file counts as "nothing there". A symbolic link in its place makes the open
  // fail with another error, which is thrown.
  if (!fd.ok()) {
    if (errno == ENOENT) return std::nullopt;
    throw SecretError(Errno("cannot open " + path));
  }
  struct stat st {};
  // The open descriptor is inspected, not the path, so the checks hold for the very file that is
  // read even if the name is replaced meanwhile.
  if (::fstat(fd.get(), &st) != 0) throw SecretError(Errno("cannot inspect " + path));
  if (!S_ISREG(st.st_mode)) throw SecretError(path + " is not a plain file");
  // Checked before the buffer is allocated, so a huge file costs no memory.
  if (static_cast<uint64_t>(st.st_size) > limit) {
    throw SecretError(path + " is damaged (" + std::to_string(st.st_size) + " bytes is too large)");
  }
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    ssize_t r = ::read(fd.get(), data.data() + got, data.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw SecretError(Errno("cannot read " + path));
    // The file became shorter since its size was taken; the buffer is cut to what arrived and
    // callers judge the length.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  data.resize(got);
  return data;
}

// Flushes the folder entry, so that a rename, link or removal lasts through a power cut. This is
// best effort: a failure here is not reported.
void SyncFolder(const std::string& dir) {
  Fd fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.ok()) ::fsync(fd.get());
}

// Eight random bytes give the 16 lower-case hex digits by which tidySealedFiles recognises
// leftover temporaries; a change of length or alphabet must be made in IsTempTail too.
std::string RandomSuffix() {
  uint8_t r[8];
  randombytes_buf(r, sizeof r);
  static const char* hex = "0123456789abcdef";
  std::string s;
  for (uint8_t b : r) {
    s += hex[b >> 4];
    s += hex[b & 15];
  }
  return s;
}

// Writes `data` to a new private file beside `path` and returns its name. The file is created
// exclusively with mode 0600 and set to 0600 again, since the umask can only take bits away and a
// strange umask must not leave the owner without access either.
std::string WritePrivateTemp(const std::string& path, const uint8_t* data, size_t n) {
  std::string temp = path + SecretStore::TempInfix + RandomSuffix();
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.ok()) throw SecretError(Errno("cannot create " + temp));
  try {
    if (::fchmod(fd.get(), 0600) != 0) throw SecretError(Errno("cannot protect " + temp));
    WriteAll(fd.get(), data, n, temp);
    if (::fsync(fd.get()) != 0) throw SecretError(Errno("cannot flush " + temp));
    if (!fd.close()) throw SecretError(Errno("cannot close " + temp));
  } catch (...) {
    ::unlink(temp.c_str());
    // The temporary is gone by now, and the caller gets the first error unchanged.
    throw;
  }
  return temp;
}

void ReadKeyFile(const std::string& path, Key& key, bool& found) {
  // The limit lies well above the key size, so a file of, say, 40 bytes is read and reported below
  // as having the wrong size.
  auto data = ReadSmallFile(path, 4096);
  found = data.has_value();
  if (!found) return;
  if (data->size() != key.bytes.size()) {
    sodium_memzero(data->data(), data->size());
    throw SecretError("key file " + path + " is damaged (wrong size)");
  }
  std::memcpy(key.bytes.data(), data->data(), key.bytes.size());
  sodium_memzero(data->data(), data->size());
}

// The key file is made once. It is written under a temporary name and linked into place, which
// fails when another process got there first; its key is then the one to use.
void LoadOrCreateKey(const std::string& path, const std::string& dir, Key& key) {
  bool found = false;
  ReadKeyFile(path, key, found);
  if (found) return;
  Key fresh;
  crypto_secretbox_keygen(fresh.bytes.data());
  std::string temp = WritePrivateTemp(path, fresh.bytes.data(), fresh.bytes.size());
  int rc = ::link(temp.c_str(), path.c_str());
  // Saved because the unlink that follows may overwrite errno. The temporary goes in either case:
  // after a successful link the key file keeps the data under its own name.
  int err = errno;
  ::unlink(temp.c_str());
  if (rc != 0 && err != EEXIST) {
    errno = err;
    throw SecretError(Errno("cannot create key file " + path));
  }
  SyncFolder(dir);
  // Reads back what is in place instead of using `fresh`, which is the wrong key when another
  // process linked its own first.
  ReadKeyFile(path, key, found);
  if (!found) throw SecretError("key file " + path + " vanished while it was made");
}

}  // namespace

SecretStore::SecretStore(Options options) : options_(std::move(options)) {
  if (options_.directory.empty()) throw SecretError("protected storage: no folder given");
  // The name becomes part of file names, so a slash would lead out of the folder.
  if (options_.name.empty() || options_.name.find('/') != std::string::npos) {
    throw SecretError("protected storage: bad record name");
  }
  if (sodium_init() < 0) throw SecretError("protected storage: libsodium failed to start");
  static_assert(KeySize == crypto_secretbox_KEYBYTES);
  // Runs whichever backend is chosen, because read() can fall back to the sealed file even with a
  // keyring.
  tidySealedFiles();
  if (options_.useSecretService && probeSecretService()) backend_ = Backend::SecretService;
}

const char* SecretStore::backendName() const {
  return backend_ == Backend::SecretService ? "Secret Service" : "sealed file";
}

std::string SecretStore::sealedPath() const {
  return options_.directory + "/" + options_.name + ".sealed";
}
std::string SecretStore::keyPath() const {
  return options_.directory + "/" + options_.name + ".key";
}

std::optional<Bytes> SecretStore::read() const {
  if (backend_ == Backend::SecretService) {
    auto kept = readKeyring();
    if (kept) return kept;
    // A record sealed while no keyring ran is still the user's record.
  }
  return readSealed();
}

// With the keyring, the sealed copy is removed only after the new record is stored. If the keyring
// refuses, the exception leaves the sealed file as it was; if it stayed after a success, a later
// read without a keyring would bring back the old record.
void SecretStore::write(const Bytes& record) {
  if (record.size() > MaxRecordSize) throw SecretError("protected storage: record too large");
  if (backend_ == Backend::SecretService) {
    writeKeyring(record);
    eraseSealed();
    return;
  }
  writeSealed(record);
}

void SecretStore::erase() {
  if (backend_ == Backend::SecretService) eraseKeyring();
  eraseSealed();
}

std::optional<Bytes> SecretStore::readSealed() const {
  const std::string path = sealedPath();
  auto data = ReadSmallFile(path, HeaderSize + crypto_secretbox_MACBYTES + MaxRecordSize);
  if (!data) return std::nullopt;
  // Anything shorter could not hold a header and tag, and the subtraction for the plain size below
  // would wrap around.
  if (data->size() < HeaderSize + crypto_secretbox_MACBYTES ||
      std::memcmp(data->data(), Magic, sizeof Magic) != 0) {
    throw SecretError("protected record " + path + " is damaged");
  }
  Key key;
  bool found = false;
  ReadKeyFile(keyPath(), key, found);
  if (!found)
    throw SecretError("protected record " + path + " cannot be opened: its key file is missing");
  const uint8_t* nonce = data->data() + sizeof Magic;
  const uint8_t* box = data->data() + HeaderSize;
  size_t boxSize = data->size() - HeaderSize;
  std::vector<uint8_t> plain(boxSize - crypto_secretbox_MACBYTES);
  // The tag is verified before anything is decrypted, so a changed byte or another key ends here
  // and no partial record is returned.
  if (crypto_secretbox_open_easy(plain.data(), box, boxSize, nonce, key.bytes.data()) != 0) {
    throw SecretError("protected record " + path +
                      " cannot be opened: damaged or sealed with another key");
  }
  Bytes out(plain.data(), plain.size());
  sodium_memzero(plain.data(), plain.size());
  return out;
}

void SecretStore::writeSealed(const Bytes& record) const {
  Key key;
  LoadOrCreateKey(keyPath(), options_.directory, key);
  std::vector<uint8_t> file(HeaderSize + crypto_secretbox_MACBYTES + record.size());
  std::memcpy(file.data(), Magic, sizeof Magic);
  uint8_t* nonce = file.data() + sizeof Magic;
  // Each write draws a new nonce, since the key stays the same and a nonce must not repeat under
  // one key. It needs no secrecy and is stored in the header.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(file.data() + HeaderSize, record.data(), record.size(), nonce,
                        key.bytes.data());
  const std::string path = sealedPath();
  std::string temp = WritePrivateTemp(path, file.data(), file.size());
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    // The message is built first, while errno still belongs to the rename.
    std::string message = Errno("cannot replace " + path);
    ::unlink(temp.c_str());
    throw SecretError(message);
  }
  SyncFolder(options_.directory);
}

// Removing a record that does not exist counts as success. The key file is left in place, so the
// next write seals under the same key.
void SecretStore::eraseSealed() const {
  const std::string path = sealedPath();
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw SecretError(Errno("cannot remove " + path));
  SyncFolder(options_.directory);
}

}  // namespace plat
