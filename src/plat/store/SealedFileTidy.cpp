// The open-time care of the sealed-file backend's files. A start must never inherit a state that
// refuses every later write: a key file of the wrong size or kind is set aside with its sealed
// file (as the local store sets a damaged database aside), temporaries of a write that a kill
// interrupted are removed, and both files are brought back to owner read-write only.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "plat/store/SecretStore.h"

namespace plat {

namespace {

// Whether anything at all (a dangling link too) has this name.
bool Occupied(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Why the key file and the sealed file cannot serve as a pair, or empty when they can (or when
// there is nothing yet). Only what the files are is judged here; their bytes are judged on read.
std::string PairDamage(const std::string& keyPath, const std::string& sealedPath,
                       size_t keySize) {
  struct stat sealed {};
  bool haveSealed = ::lstat(sealedPath.c_str(), &sealed) == 0;
  if (haveSealed && !S_ISREG(sealed.st_mode)) return sealedPath + " is not a plain file";
  struct stat key {};
  if (::lstat(keyPath.c_str(), &key) != 0) {
    if (errno == ENOENT && haveSealed)
      return "key file " + keyPath + " of " + sealedPath + " is missing";
    return "";
  }
  if (S_ISLNK(key.st_mode)) return "key file " + keyPath + " is a symbolic link";
  if (S_ISDIR(key.st_mode)) return "key file " + keyPath + " is a folder";
  if (!S_ISREG(key.st_mode)) return "key file " + keyPath + " is not a plain file";
  if (static_cast<uint64_t>(key.st_size) != keySize) {
    return "key file " + keyPath + " has " + std::to_string(key.st_size) + " bytes instead of " +
           std::to_string(keySize);
  }
  return "";
}

// Renames whichever of the two files exist to the first free "<path>.damaged[N]" shared by both,
// so that a key and its sealed file stay recognisable as a pair. Returns what was done.
std::string SetPairAside(const std::string& keyPath, const std::string& sealedPath) {
  std::string suffix = ".damaged";
  for (int n = 2; Occupied(keyPath + suffix) || Occupied(sealedPath + suffix); ++n)
    suffix = ".damaged" + std::to_string(n);
  std::string moved;
  for (const std::string* path : {&keyPath, &sealedPath}) {
    if (!Occupied(*path)) continue;
    if (::rename(path->c_str(), (*path + suffix).c_str()) != 0) {
      return "setting it aside failed: cannot rename " + *path + ": " + std::strerror(errno);
    }
    moved += (moved.empty() ? "moved " : " and ") + *path + " to " + *path + suffix;
  }
  return moved + "; started afresh";
}

bool IsTempTail(std::string_view tail) {
  if (tail.size() != 16) return false;
  for (char c : tail) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// A temporary is only ever a plain file of ours; a name that merely looks like one is left alone.
void RemoveInterruptedWrites(const std::string& dir, const std::string& keyName,
                             const std::string& sealedName) {
  std::error_code ec;
  const std::filesystem::directory_iterator end;
  for (std::filesystem::directory_iterator it(dir, ec); !ec && it != end; it.increment(ec)) {
    const std::filesystem::directory_entry& entry = *it;
    std::string name = entry.path().filename().string();
    bool ours = false;
    for (const std::string* base : {&keyName, &sealedName}) {
      std::string prefix = *base + SecretStore::TempInfix;
      if (name.rfind(prefix, 0) == 0 && IsTempTail(std::string_view(name).substr(prefix.size())))
        ours = true;
    }
    std::error_code kind;
    if (ours && entry.symlink_status(kind).type() == std::filesystem::file_type::regular)
      ::unlink(entry.path().c_str());
  }
}

// Kept at exactly owner read-write: looser bits go, and a file its owner cannot read would
// otherwise refuse every later read.
void KeepPrivate(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if ((st.st_mode & 07777) != 0600) ::chmod(path.c_str(), 0600);
}

}  // namespace

void SecretStore::tidySealedFiles() {
  const std::string key = keyPath();
  const std::string sealed = sealedPath();
  RemoveInterruptedWrites(options_.directory, options_.name + ".key", options_.name + ".sealed");
  std::string damage = PairDamage(key, sealed, KeySize);
  if (!damage.empty()) note_ = "protected storage: " + damage + "; " + SetPairAside(key, sealed);
  KeepPrivate(key);
  KeepPrivate(sealed);
}

}  // namespace plat
