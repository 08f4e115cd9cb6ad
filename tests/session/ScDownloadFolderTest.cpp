// Downloads without a chooser of the user's go into the download folder, through the real client
// and a small download gateway on 127.0.0.1. The loop runs on a virtual clock; replies are awaited
// in real time (bounded).
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "KE.h"
#include "plat/loop/Loop.h"
#include "plat/net/Http.h"
#include "sys/RecordingScreenHost.h"
#include "sys/SC.h"
#include "sys/UD.h"

namespace {

namespace fs = std::filesystem;
using plat::Value;

constexpr const char* kServed = "track data from the gateway\n";

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DownloadFolderTest : public ::testing::Test {
 protected:
  DownloadFolderTest() {
    std::string pattern = (fs::temp_directory_path() / "dlfolder-XXXXXX").string();
    root = ::mkdtemp(pattern.data()) ? pattern : std::string();
    const char* old = std::getenv("XDG_DOWNLOAD_DIR");
    if (old) savedXdg = old;
    UseFolder(root / "Downloads");

    server.Get("/BGW", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kServed, "application/octet-stream");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    KE::LOOP = &loop;
    KE::DAT = Value::NewRecord();
    KE::DAT.set("Server", "http://127.0.0.1:" + std::to_string(port));
    http = std::make_unique<plat::CurlHttp>(loop);
    KE::UDH = std::make_shared<UD>();
    KE::SVC = std::make_shared<SC>();
    KE::SVC->SetHttp(http.get());
    KE::SVC->SetLogSink([this](const std::string& line) { log.push_back(line); });
  }
  ~DownloadFolderTest() override {
    KE::SVC.reset();
    KE::UDH.reset();
    http.reset();
    KE::DAT = Value();
    KE::LOOP = nullptr;
    server.stop();
    thread.join();
    if (savedXdg) {
      setenv("XDG_DOWNLOAD_DIR", savedXdg->c_str(), 1);
    } else {
      unsetenv("XDG_DOWNLOAD_DIR");
    }
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void UseFolder(const fs::path& dir) { setenv("XDG_DOWNLOAD_DIR", dir.c_str(), 1); }

  // Downloads under the proposed name and waits until it settles: true when it completed.
  bool Download(const std::string& proposed) {
    host.calls.clear();
    bool completed = false;
    KE::SVC->Download(&host, [&](const Value&) { completed = true; }, nullptr, false, proposed,
                      10, Value::NewRecord());
    auto settled = [&] {
      return completed || (!host.calls.empty() && host.calls.back() == "RemoveLoader");
    };
    loop.runPending();
    for (int i = 0; i < 400 && !settled(); ++i) {
      http->waitForActivity(50);
      loop.runPending();
    }
    EXPECT_TRUE(settled()) << "the download never settled";
    EXPECT_EQ(KE::SVC->PendingCount(), 0u);
    return completed;
  }

  fs::path root;
  std::optional<std::string> savedXdg;
  httplib::Server server;
  std::thread thread;
  plat::Loop loop{plat::Loop::Clock::Virtual};
  std::unique_ptr<plat::CurlHttp> http;
  RecordingScreenHost host;
  std::vector<std::string> log;
};

TEST_F(DownloadFolderTest, MissingFolderIsMadeForTheUserAlone) {
  ASSERT_TRUE(Download("track.bin"));
  const fs::path dir = root / "Downloads";
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(FileText(dir / "track.bin"), kServed);
}

// A file already there is never replaced: the download takes the first free numbered name, one
// whose partial file is not taken either (a planted link there is passed over, not followed).
TEST_F(DownloadFolderTest, TakenNamesGetTheNextFreeNumber) {
  const fs::path dir = root / "Downloads";
  fs::create_directories(dir);
  std::ofstream(dir / "track.bin") << "the player's own file";
  fs::create_symlink(root / "elsewhere.txt", dir / "track (2).bin.part");
  struct Case {
    const char* proposed;
    const char* expected;
  };
  const Case cases[] = {
      {"track.bin", "track (1).bin"},
      {"track.bin", "track (3).bin"},
      {"../../track.bin", "track (4).bin"},  // only the name counts, never its folders
      {"notes", "notes"},
      {"notes", "notes (1)"},
      {".config", ".config"},
      {".config", ".config (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.proposed) + " -> " + c.expected);
    ASSERT_TRUE(Download(c.proposed));
    EXPECT_EQ(FileText(dir / c.expected), kServed);
  }
  EXPECT_EQ(FileText(dir / "track.bin"), "the player's own file");
  EXPECT_FALSE(fs::exists(root / "elsewhere.txt"));
  EXPECT_TRUE(fs::is_symlink(dir / "track (2).bin.part"));
  EXPECT_FALSE(fs::exists(root / "track.bin"));
}

// No folder to be had: nothing is fetched or written, the loader box goes and the log says why.
TEST_F(DownloadFolderTest, FolderThatCannotBeHadEndsTheDownload) {
  std::ofstream(root / "a file") << "x";
  struct Case {
    const char* name;
    fs::path folder;
  };
  const Case cases[] = {
      {"a file where the folder should be", root / "a file"},
      {"its parent missing", root / "missing" / "Downloads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFolder(c.folder);
    log.clear();
    EXPECT_FALSE(Download("track.bin"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().rfind("Download not saved: ", 0), 0u) << log.back();
    EXPECT_EQ(host.calls.back(), "RemoveLoader");
  }
  EXPECT_FALSE(fs::exists(root / "missing"));
  EXPECT_EQ(FileText(root / "a file"), "x");
}

}  // namespace
