// Opening the server's database file: its folders are made, and each failure says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ServerDatabase.h"
#include "TempFolder.h"

namespace {

// File permissions do not stop root, so a test that needs them denied runs as "nobody" when the
// tests run as root.
class WithoutPrivileges {
 public:
  // Only the effective user changes. The real user stays root, which is what lets the destructor
  // switch back. The earlier state is remembered because `geteuid` no longer tells it after the
  // switch.
  WithoutPrivileges() : root_(::geteuid() == 0) {
    if (root_) {
      EXPECT_EQ(::seteuid(65534), 0);
    }
  }
  ~WithoutPrivileges() {
    if (root_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }

 private:
  bool root_;
};

std::string OpenError(const std::string& path, bool unprivileged) {
  // Declared outside the `try` so that the database is opened and closed with the lowered rights,
  // which come back when the function returns. An opening that succeeds gives an empty string,
  // which fails the caller's search for a path.
  std::optional<WithoutPrivileges> lowered;
  if (unprivileged) lowered.emplace();
  try {
    gameserver::ServerDatabase db(path);
  } catch (const gameserver::SqlError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(ServerDatabase, EveryOpeningFailureSaysWhy) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string& t = temp.path();
  std::ofstream(t + "/file") << "a file, not a folder";
  // 8192 bytes of text are enough to be read as a file header, and they lack the one SQLite
  // expects.
  std::ofstream(t + "/notes.sqlite") << std::string(8192, 'x');
  // Closed to everyone but root, who runs the cases below as "nobody".
  const std::string locked = t + "/locked";
  ASSERT_EQ(::mkdir(locked.c_str(), 0), 0);
  // "nobody" must be able to pass through the temporary folder, so that the refusal comes from
  // `locked` and not from its parent.
  ASSERT_EQ(::chmod(t.c_str(), 0755), 0);
  struct Case {
    const char* name;
    std::string path;
    bool unprivileged;
    std::string named;  // the path the message names
    const char* why;
  };
  const std::vector<Case> cases = {
      {"a file where a folder must be", t + "/file/sub/server.sqlite", false, t + "/file",
       "cannot create the database folder"},
      {"a folder that may not be made", locked + "/sub/server.sqlite", true, locked + "/sub",
       "Permission denied"},
      {"a file that may not be made", locked + "/server.sqlite", true, locked + "/server.sqlite",
       "Permission denied"},
      {"not a database", t + "/notes.sqlite", false, t + "/notes.sqlite", "not a database"},
  };
  for (const auto& c : cases) {
    std::string error = OpenError(c.path, c.unprivileged);
    EXPECT_NE(error.find(c.named), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.name << ": " << error;
  }
  ::chmod(locked.c_str(), 0700);
}

TEST(ServerDatabase, MakesItsFoldersAndKeepsItsFilesPrivate) {
  TempFolder temp;
  const std::string folder = temp.path() + "/hover/deeper";
  const std::string path = folder + "/gameserver.sqlite";
  {
    gameserver::ServerDatabase db(path);
    db.addLog(1, std::nullopt, "written");
    // SQLite keeps the -wal and -shm files beside the database while it is open in that mode and
    // normally removes them when the last connection closes, so they are checked inside this
    // block, after a write.
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
    for (const std::string& made : {temp.path() + "/hover", folder}) {
      struct stat st {};
      ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
  }
  // A second opening finds the folders and the file already there, must accept them, and must
  // still see the entry written before closing.
  gameserver::ServerDatabase again(path);
  EXPECT_EQ(again.logs().size(), 1u);
}
