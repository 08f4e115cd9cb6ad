/*
 * Exercises the secret store through its sealed-file backend, which keeps one record encrypted in
 * one file and its key in another. Tests write through one store object and usually read through a
 * new one on the same folder, which stands for a restart of the program. In between they damage,
 * replace or loosen the files directly, to see what opening repairs and what reading refuses. The
 * last tests cover the choice of backend: they change process-wide environment variables and put
 * them back before they end.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "TempFolder.h"
#include "plat/store/SecretStore.h"

// POSIX leaves the declaration of this variable to the program; the spawn of the bus daemon below
// passes it on.
extern char** environ;

using plat::Bytes;
using plat::SecretError;
using plat::SecretStore;

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating replaces the contents but keeps the mode of an existing file, so damage done this way
// does not also change permissions.
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The mask keeps the set-id and sticky bits too, so a comparison with 0600 also fails if one of
// those is set. If stat fails, the zeroed struct makes the result 0.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

Bytes Text(const std::string& s) { return *Bytes::FromText(s); }

const std::string LoginRecord = "Email=player@example.org;Password=48213377591";

class SealedFile : public ::testing::Test {
 protected:
  // Each call builds a separate store on the fixture's folder, so nothing but the files carries
  // over between them. The Secret Service is switched off to keep the result independent of the
  // desktop session running the tests.
  SecretStore open() const {
    SecretStore::Options o;
    o.directory = dir.path();
    o.useSecretService = false;
    return SecretStore(o);
  }
  TempFolder dir;
};

}  // namespace

TEST_F(SealedFile, RoundTripAcrossInstancesWithoutClearText) {
  SecretStore first = open();
  EXPECT_EQ(first.backend(), SecretStore::Backend::SealedFile);
  // Before the first write, a read reports no record rather than an error.
  EXPECT_FALSE(first.read().has_value());
  first.write(Text(LoginRecord));

  SecretStore second = open();
  auto back = second.read();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::string(back->view()), LoginRecord);

  // Searches the raw file for the password and for the start of the address; either one would show
  // that the record was stored in clear text.
  auto sealed = FileBytes(second.sealedPath());
  std::string sealedText(sealed.begin(), sealed.end());
  EXPECT_EQ(sealedText.find("48213377591"), std::string::npos);
  EXPECT_EQ(sealedText.find("player@"), std::string::npos);

  // An empty record is still a record: reading it gives a value of length zero, unlike the missing
  // value before the first write.
  second.write(Bytes());
  ASSERT_TRUE(open().read().has_value());
  EXPECT_TRUE(open().read()->empty());
}

TEST_F(SealedFile, FilesAreOwnerOnlyWhateverTheUmask) {
  // Mask 0277 also takes away the owner's write bit: a file created with 0600 would end up as
  // 0400. Getting 0600 under it takes more than the mode passed at creation.
  for (mode_t mask : {0000, 0022, 0077, 0277}) {
    // A fresh folder for each mask makes the key file be created anew; in a shared folder the key
    // from the first round would be kept and its mode would say nothing about later masks.
    TempFolder own;
    SecretStore::Options o;
    o.directory = own.path();
    o.useSecretService = false;
    // The umask belongs to the whole process, so the old one is restored right after the write,
    // before the checks.
    mode_t old = ::umask(mask);
    SecretStore store(o);
    store.write(Text(LoginRecord));
    ::umask(old);
    EXPECT_EQ(ModeOf(store.keyPath()), 0600u) << "umask " << mask;
    EXPECT_EQ(ModeOf(store.sealedPath()), 0600u) << "umask " << mask;
    EXPECT_EQ(FileBytes(store.keyPath()).size(), 32u);
    EXPECT_EQ(std::string(store.read()->view()), LoginRecord);
  }
}

TEST_F(SealedFile, RewriteKeepsTheKeyAndLeavesNoTemporaries) {
  SecretStore store = open();
  store.write(Text("one"));
  auto key = FileBytes(store.keyPath());
  auto firstSealed = FileBytes(store.sealedPath());
  // Writing the same text again must give different sealed bytes under the unchanged key, which
  // shows that a new nonce was used.
  store.write(Text("one"));
  EXPECT_EQ(FileBytes(store.keyPath()), key);
  EXPECT_NE(FileBytes(store.sealedPath()), firstSealed) << "a nonce was used twice";
  // Counts directory entries; the two expected are the key file and the sealed file.
  size_t files = std::distance(std::filesystem::directory_iterator(dir.path()),
                               std::filesystem::directory_iterator());
  EXPECT_EQ(files, 2u);
}

TEST_F(SealedFile, EraseForgetsTheRecordButKeepsTheKey) {
  SecretStore store = open();
  store.write(Text(LoginRecord));
  store.erase();
  // After an erase the store is back to having no record, which reads as no value, not as an
  // error.
  EXPECT_FALSE(store.read().has_value());
  EXPECT_TRUE(std::filesystem::exists(store.keyPath()));
  store.erase();  // nothing left to erase is not an error
  store.write(Text("again"));
  EXPECT_EQ(std::string(store.read()->view()), "again");
}

// Every way the sealed file or its key can be wrong ends in an error, never in other bytes.
TEST_F(SealedFile, DamageAndWrongKeyGiveErrors) {
  struct Damage {
    const char* name;
    std::function<void(const SecretStore&)> apply;
  };
  // Returns a function that inverts the lowest bit of one byte, the smallest change the seal has
  // to notice. An offset past the end throws from at() instead of passing silently.
  auto flip = [](size_t offsetFromStart) {
    return [offsetFromStart](const SecretStore& s) {
      auto bytes = FileBytes(s.sealedPath());
      bytes.at(offsetFromStart) ^= 0x01;
      WriteFileBytes(s.sealedPath(), bytes);
    };
  };
  // Cuts the file to the given size. The cases fit a 28-byte header followed by a 16-byte tag: 43
  // is 28 + 15, one byte short, while 50 leaves 6 bytes of body.
  auto truncate = [](size_t size) {
    return [size](const SecretStore& s) {
      auto bytes = FileBytes(s.sealedPath());
      bytes.resize(size);
      WriteFileBytes(s.sealedPath(), bytes);
    };
  };
  const std::vector<Damage> damages = {
      {"header", flip(0)},
      {"nonce", flip(10)},
      {"tag", flip(30)},
      {"last byte of the body",
       [](const SecretStore& s) {
         auto bytes = FileBytes(s.sealedPath());
         bytes.back() ^= 0x80;
         WriteFileBytes(s.sealedPath(), bytes);
       }},
      {"empty file", truncate(0)},
      {"header only", truncate(28)},
      {"one byte short of a tag", truncate(43)},
      {"body cut short", truncate(50)},
      {"grown past the largest record",
       [](const SecretStore& s) {
         auto bytes = FileBytes(s.sealedPath());
         bytes.resize(SecretStore::MaxRecordSize + 100, 0);
         WriteFileBytes(s.sealedPath(), bytes);
       }},
      {"another key",
       [](const SecretStore& s) {
         // Adding one to each byte, with 255 wrapping to 0, gives a key of the right length that
         // differs everywhere. A length check cannot catch it; only the unsealing can.
         auto key = FileBytes(s.keyPath());
         for (auto& b : key) b = static_cast<uint8_t>(b + 1);
         WriteFileBytes(s.keyPath(), key);
       }},
      {"key file cut short",
       [](const SecretStore& s) {
         WriteFileBytes(s.keyPath(), {1, 2, 3});
       }},
      {"key file missing", [](const SecretStore& s) { std::filesystem::remove(s.keyPath()); }},
  };
  for (const auto& d : damages) {
    TempFolder own;
    SecretStore::Options o;
    o.directory = own.path();
    o.useSecretService = false;
    SecretStore store(o);
    store.write(Text(LoginRecord));
    // The damage comes after the store was opened, and the same object then reads. This tests the
    // read itself, not the repair that a new open would make.
    d.apply(store);
    EXPECT_THROW(store.read(), SecretError) << d.name;
  }
}

// Uses lstat so that a symbolic link counts as present even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A key file that can never be used would refuse every later write and lose the login on every
// start; opening sets it aside with the record it sealed, says so once, and the next login is kept.
TEST(SealedFileKey, UnusableKeyFileIsSetAsideWithItsRecord) {
  struct Damage {
    const char* name;
    std::function<void(const SecretStore&, const TempFolder& elsewhere)> apply;
    // False only for the case where the key file is gone: then just the sealed record can be set
    // aside.
    bool keyToSetAside = true;
  };
  auto sized = [](size_t n) {
    return [n](const SecretStore& s, const TempFolder&) {
      WriteFileBytes(s.keyPath(), std::vector<uint8_t>(n, 0x5A));
    };
  };
  const std::vector<Damage> damages = {
      {"empty", sized(0)},
      {"31 bytes", sized(31)},
      {"33 bytes", sized(33)},
      {"symbolic link to a good key",
       [](const SecretStore& s, const TempFolder& elsewhere) {
         // The link leads to the intact key of the right size, so the case fails to be usable only
         // because the key path is a link.
         std::filesystem::rename(s.keyPath(), elsewhere.file("key"));
         std::filesystem::create_symlink(elsewhere.file("key"), s.keyPath());
       }},
      {"folder",
       [](const SecretStore& s, const TempFolder&) {
         std::filesystem::remove(s.keyPath());
         std::filesystem::create_directory(s.keyPath());
       }},
      {"missing beside its record",
       [](const SecretStore& s, const TempFolder&) { std::filesystem::remove(s.keyPath()); },
       false},
  };
  for (const auto& d : damages) {
    // The second folder holds the moved key outside the store's own folder.
    TempFolder dir, elsewhere;
    SecretStore::Options o;
    o.directory = dir.path();
    o.useSecretService = false;
    SecretStore(o).write(Text(LoginRecord));
    // Kept to prove later that the record was set aside byte for byte.
    const auto sealedBefore = FileBytes(SecretStore(o).sealedPath());
    d.apply(SecretStore(o), elsewhere);

    // Opening does the repair: it moves the files aside and leaves a note that names the key path
    // and the new suffix. The read that follows therefore finds no record instead of throwing, and
    // the write can make a new key.
    SecretStore next(o);
    EXPECT_NE(next.note().find(next.keyPath()), std::string::npos) << d.name << ": " << next.note();
    EXPECT_NE(next.note().find(".damaged"), std::string::npos) << d.name << ": " << next.note();
    EXPECT_EQ(FileBytes(next.sealedPath() + ".damaged"), sealedBefore) << d.name;
    EXPECT_EQ(Exists(next.keyPath() + ".damaged"), d.keyToSetAside) << d.name;
    std::optional<Bytes> kept;
    EXPECT_NO_THROW(kept = next.read()) << d.name;
    EXPECT_FALSE(kept.has_value()) << d.name;
    EXPECT_NO_THROW(next.write(Text("the next login"))) << d.name;

    // A further open finds a healthy pair, so its note is empty and the login written after the
    // repair is still there.
    SecretStore later(o);
    EXPECT_EQ(later.note(), "") << d.name;
    std::optional<Bytes> back;
    EXPECT_NO_THROW(back = later.read()) << d.name;
    EXPECT_EQ(back ? std::string(back->view()) : "(none)", "the next login") << d.name;
    EXPECT_EQ(FileBytes(later.keyPath()).size(), 32u) << d.name;
  }
}

TEST_F(SealedFile, ASecondDamagedPairKeepsTheFirst) {
  open().write(Text("first"));
  WriteFileBytes(open().keyPath(), {});
  // This open sets the first pair aside under ".damaged", then the write creates a new key and
  // record, which the next damage hits.
  open().write(Text("second"));
  const auto firstAside = FileBytes(open().sealedPath() + ".damaged");
  WriteFileBytes(open().keyPath(), {1});
  SecretStore store = open();
  // With ".damaged" taken, the second pair gets ".damaged2", and the files set aside earlier keep
  // their bytes.
  EXPECT_NE(store.note().find(".damaged2"), std::string::npos) << store.note();
  EXPECT_EQ(FileBytes(store.sealedPath() + ".damaged"), firstAside);
  EXPECT_EQ(FileBytes(store.keyPath() + ".damaged2"), std::vector<uint8_t>({1}));
  EXPECT_TRUE(Exists(store.sealedPath() + ".damaged2"));
}

TEST_F(SealedFile, LooserModesAreTightenedAtOpen) {
  struct Modes {
    mode_t key, sealed;
  };
  // The rounds loosen the key alone, the record alone, or both. The last one, 0700, is closed to
  // others already but must still lose its execute bit.
  for (Modes m : {Modes{0644, 0600}, Modes{0600, 0666}, Modes{0640, 0604}, Modes{0700, 0700}}) {
    SecretStore first = open();
    first.write(Text(LoginRecord));
    ASSERT_EQ(::chmod(first.keyPath().c_str(), m.key), 0);
    ASSERT_EQ(::chmod(first.sealedPath().c_str(), m.sealed), 0);
    SecretStore store = open();
    EXPECT_EQ(ModeOf(store.keyPath()), 0600u) << std::oct << m.key << " " << m.sealed;
    EXPECT_EQ(ModeOf(store.sealedPath()), 0600u) << std::oct << m.key << " " << m.sealed;
    // Tightening a mode is not reported, and the record stays readable, unlike the repair of an
    // unusable key.
    EXPECT_EQ(store.note(), "");
    EXPECT_EQ(std::string(store.read()->view()), LoginRecord);
  }
}

// A kill between creating a temporary and renaming it into place leaves the temporary behind;
// the next open removes it, and nothing that only looks like one.
TEST_F(SealedFile, TemporariesOfAnInterruptedWriteAreRemovedAtOpen) {
  SecretStore first = open();
  first.write(Text(LoginRecord));
  const auto key = FileBytes(first.keyPath());
  // Names made of the store's own file name, ".tmp-" and 16 hexadecimal digits count as leftovers.
  const std::vector<std::string> left = {first.sealedPath() + ".tmp-0123456789abcdef",
                                         first.keyPath() + ".tmp-fedcba9876543210"};
  // These must survive: a suffix that is not hexadecimal, a temporary that belongs to another
  // record, and an unrelated file.
  const std::vector<std::string> others = {first.sealedPath() + ".tmp-notatemporary",
                                           dir.file("otherrecord.key.tmp-0123456789abcdef"),
                                           dir.file("notes.txt")};
  // The leftovers are 32 bytes long, the size of a key, so the key check below also shows that one
  // was not taken for the real key.
  for (const auto& path : left) WriteFileBytes(path, std::vector<uint8_t>(32, 7));
  for (const auto& path : others) WriteFileBytes(path, {1});
  SecretStore store = open();
  for (const auto& path : left) EXPECT_FALSE(Exists(path)) << path;
  for (const auto& path : others) EXPECT_TRUE(Exists(path)) << path;
  EXPECT_EQ(FileBytes(store.keyPath()), key);
  EXPECT_EQ(std::string(store.read()->view()), LoginRecord);
}

TEST_F(SealedFile, OversizedRecordIsRefusedAndTheOldOneKept) {
  SecretStore store = open();
  store.write(Text(LoginRecord));
  Bytes huge;
  // One byte over the limit; the refusal must come before the existing sealed file is touched.
  huge.resize(SecretStore::MaxRecordSize + 1);
  EXPECT_THROW(store.write(huge), SecretError);
  EXPECT_EQ(std::string(store.read()->view()), LoginRecord);
}

TEST(SecretStore, FallsBackToSealedFileWithoutSessionBus) {
  TempFolder dir;
  // The values are copied into strings because the pointer from getenv may stop being valid once
  // the environment changes.
  std::string oldBus =
      std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  std::string oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  // The Secret Service is not switched off here, so the store itself must find that no bus is
  // reachable. Clearing the address is not enough for that: a bus socket is also looked for in the
  // runtime folder, which now points to an empty one.
  SecretStore::Options o;
  o.directory = dir.path();
  SecretStore store(o);
  EXPECT_EQ(store.backend(), SecretStore::Backend::SealedFile);
  store.write(Text(LoginRecord));
  EXPECT_EQ(std::string(store.read()->view()), LoginRecord);
  if (!oldBus.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", oldBus.c_str(), 1);
  if (oldRuntime.empty()) {
    ::unsetenv("XDG_RUNTIME_DIR");
  } else {
    ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
  }
}

TEST(SecretStore, RefusesMissingFolderOrBadName) {
  SecretStore::Options none;
  none.useSecretService = false;
  // With no folder given, construction throws, before any read or write.
  EXPECT_THROW(SecretStore{none}, SecretError);
  SecretStore::Options badName = none;
  badName.directory = "/tmp";
  // The name becomes part of the file names, so one that climbs out of the folder is refused as
  // well.
  badName.name = "../escape";
  EXPECT_THROW(SecretStore{badName}, SecretError);
}

// With a session bus that has no Secret Service on it, the probe answers no and the sealed file
// is used. The bus is a private dbus-daemon of this test.
TEST(SecretStore, FallsBackToSealedFileWhenTheBusHasNoSecretService) {
  const char* daemon = "/usr/bin/dbus-daemon";
  if (::access(daemon, X_OK) != 0) GTEST_SKIP() << "no dbus-daemon";
  // The daemon prints its address on standard output, which this pipe carries back to the test.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  // Without --nofork the daemon could carry on in another process, and the pid used to stop it
  // would be the wrong one.
  std::vector<std::string> args = {daemon, "--session", "--nofork", "--print-address"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must stay unchanged until the spawn; the
  // list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, daemon, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  std::string address;
  char c;
  // The address is read byte by byte up to the line end, as the daemon keeps running and the pipe
  // need not close. Each wait lasts at most 20 seconds, so a silent daemon cannot hang the test.
  pollfd p{fds[0], POLLIN, 0};
  while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') address += c;
  ::close(fds[0]);

  std::string oldBus =
      std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  TempFolder dir;
  SecretStore::Options o;
  o.directory = dir.path();
  {
    // The inner scope closes the store while its bus is still running and the variable still
    // points to it.
    SecretStore store(o);
    EXPECT_EQ(store.backend(), SecretStore::Backend::SealedFile) << address;
    store.write(Text(LoginRecord));
    EXPECT_EQ(std::string(store.read()->view()), LoginRecord);
  }
  // The environment is restored first, then the daemon is stopped and waited for, so that no
  // process is left behind.
  if (oldBus.empty()) {
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  } else {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", oldBus.c_str(), 1);
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  // Checked after the cleanup. With an empty address the fallback could succeed for lack of a bus,
  // without the probe having been tried on one.
  EXPECT_FALSE(address.empty());
}
