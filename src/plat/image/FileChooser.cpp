/*
 * Implements the chooser twice: once with a dialog program and real files, once with scripted
 * answers and files in memory. The dialog version runs each request as a job on its own thread,
 * which blocks there and then posts the answer to the loop. Those jobs work on copies and watch a
 * weak reference to alive_, so an answer is dropped once the chooser is gone. The scripted version
 * works out its answer inside the call but still delivers it through the loop.
 */
#include "plat/image/FileChooser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plat/loop/Loop.h"

// Passed to posix_spawnp so that the dialog inherits this process's environment, including the
// display settings.
extern char** environ;

namespace plat {
namespace {

// Runs argv (no shell) and answers its exit code and standard output.
int RunProgram(const std::vector<std::string>& args, std::string& out) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // In the child, standard output becomes the write end of the pipe, and the read end, which it
  // has no use for, is closed.
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  std::vector<char*> argv;
  // The pointers refer to the strings in args, which outlive the spawn call. The list must end
  // with a null pointer.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent must give up its write end, or the read loop below would never see the end of the
  // output.
  close(pipefd[1]);
  // posix_spawnp returns the error number itself rather than setting errno.
  if (rc != 0) {
    close(pipefd[0]);
    return -1;
  }
  // The output is drained before waiting: a child blocked on a full pipe would never exit.
  char buf[4096];
  ssize_t n;
  while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A program ended by a signal has no exit code and answers -1, which callers treat like any
  // other nonzero result.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChosenFile Describe(const std::string& path) {
  ChosenFile f;
  f.path = path;
  f.name = std::filesystem::path(path).filename().string();
  std::error_code ec;
  // The error_code form does not throw, so a path whose size cannot be read is still listed, with
  // size 0.
  auto size = std::filesystem::file_size(path, ec);
  f.size = ec ? 0 : size;
  return f;
}

}  // namespace

DialogFileChooser::DialogFileChooser(Loop& loop, std::string program)
    : loop_(loop), program_(std::move(program)) {}

// Destroying alive_ with the object expires the weak references held by running jobs. The threads
// are detached because a joinable std::thread must not be destroyed.
DialogFileChooser::~DialogFileChooser() {
  *alive_ = false;
  for (auto& t : threads_) t.detach();  // an open dialog must not hold up the exit
}

std::vector<std::string> DialogFileChooser::PickArguments(const std::string& program,
                                                          const std::string& title,
                                                          const FileFilter& filter,
                                                          bool multiple) {
  std::vector<std::string> args = {program, "--file-selection", "--title=" + title};
  if (multiple) {
    args.push_back("--multiple");
    // pick splits the output at newlines, so the dialog is told to separate several paths the same
    // way.
    args.push_back("--separator=\n");
  }
  if (!filter.patterns.empty()) {
    std::string patterns = filter.patterns;
    // The dialog expects patterns separated by spaces: "Pictures" with "*.jpg;*.png" gives
    // "--file-filter=Pictures | *.jpg *.png".
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    args.push_back("--file-filter=" + filter.description + " | " + patterns);
  }
  return args;
}

// The thread object stays in threads_ until the destructor detaches it.
void DialogFileChooser::runAsync(std::function<void()> job) { threads_.emplace_back(std::move(job)); }

void DialogFileChooser::pick(const std::string& title, const FileFilter& filter, bool multiple,
                             PickDone done) {
  auto args = PickArguments(program_, title, filter, multiple);
  Loop* loop = &loop_;
  std::weak_ptr<bool> alive = alive_;
  runAsync([args, loop, alive, done] {
    std::string out;
    int rc = RunProgram(args, out);
    std::vector<ChosenFile> files;
    // Any other result leaves the list empty, so a closed dialog and a program that could not
    // start both reach the caller as a cancel.
    if (rc == 0) {
      std::istringstream lines(out);
      std::string line;
      while (std::getline(lines, line)) {
        if (!line.empty()) files.push_back(Describe(line));
      }
    }
    if (alive.expired()) return;
    loop->post([alive, done, files] {
      // Checked again on the loop because the chooser can be destroyed while the answer waits in
      // the queue.
      if (!alive.expired() && done) done(files);
    });
  });
}

void DialogFileChooser::read(const ChosenFile& file, ReadDone done) {
  Loop* loop = &loop_;
  std::weak_ptr<bool> alive = alive_;
  std::string path = file.path;
  runAsync([path, loop, alive, done] {
    BytesRef bytes;
    std::string error;
    std::error_code ec;
    // The size is checked before the buffer is allocated. A file of exactly 256 MiB (268435456
    // bytes) is still accepted.
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
      error = "cannot read " + path + ": " + ec.message();
    } else if (size > kMaxReadBytes) {
      error = "file " + path + " is too large";
    } else {
      std::ifstream in(path, std::ios::binary);
      std::vector<uint8_t> data(static_cast<size_t>(size));
      // Reading fewer bytes than expected sets the stream's fail state, so a file that failed to
      // open or has shrunk since the size check ends here as an error. Bytes then stay null.
      if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read " + path;
      } else {
        bytes = Bytes::Make(std::move(data));
      }
    }
    if (alive.expired()) return;
    loop->post([alive, done, bytes, error] {
      if (!alive.expired() && done) done(bytes, error);
    });
  });
}

void DialogFileChooser::save(const std::string& suggestedName, BytesRef bytes, SaveDone done) {
  std::vector<std::string> args = {program_, "--file-selection", "--save", "--confirm-overwrite",
                                   "--filename=" + suggestedName};
  Loop* loop = &loop_;
  std::weak_ptr<bool> alive = alive_;
  // The content is copied before the dialog opens, so later changes to the caller's block do not
  // reach the file. Null bytes are saved as an empty file.
  auto data = std::make_shared<std::vector<uint8_t>>(bytes ? bytes->vector() : std::vector<uint8_t>{});
  runAsync([args, loop, alive, done, data] {
    std::string out;
    bool saved = false;
    if (RunProgram(args, out) == 0) {
      while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
      // The dialog's line ending has to be stripped first, or it would become part of the file
      // name. An existing file is emptied on opening.
      std::ofstream f(out, std::ios::binary | std::ios::trunc);
      saved = f && f.write(reinterpret_cast<const char*>(data->data()),
                           static_cast<std::streamsize>(data->size()));
    }
    if (alive.expired()) return;
    loop->post([alive, done, saved] {
      if (!alive.expired() && done) done(saved);
    });
  });
}

ChosenFile ScriptedFileChooser::addFile(const std::string& name, std::vector<uint8_t> bytes) {
  // The size is taken before the bytes are moved away. The path is the key into both maps: "a.png"
  // is stored under "mem:a.png", and adding the same name again replaces it.
  ChosenFile f{"mem:" + name, name, bytes.size()};
  // A path is kept in at most one of the two maps, so the latest add call decides whether it can
  // be read.
  unreadable_.erase(f.path);
  files_[f.path] = std::move(bytes);
  return f;
}

ChosenFile ScriptedFileChooser::addUnreadable(const std::string& name, std::string error) {
  ChosenFile f{"mem:" + name, name, 0};
  files_.erase(f.path);
  unreadable_[f.path] = std::move(error);
  return f;
}

void ScriptedFileChooser::removeFile(const ChosenFile& file) {
  files_.erase(file.path);
  unreadable_.erase(file.path);
}

void ScriptedFileChooser::pick(const std::string& title, const FileFilter& filter, bool multiple,
                               PickDone done) {
  pickCalls.push_back({title, filter, multiple});
  std::vector<ChosenFile> answer;
  // With no scripted answer left, the pick acts as a cancel.
  if (!picks_.empty()) {
    answer = std::move(picks_.front());
    picks_.pop_front();
  }
  // A single pick keeps only the first of the queued files.
  if (!multiple && answer.size() > 1) answer.resize(1);
  loop_.post([done, answer] {
    if (done) done(answer);
  });
}

void ScriptedFileChooser::read(const ChosenFile& file, ReadDone done) {
  readCalls.push_back(file.name);
  auto it = files_.find(file.path);
  // The stored bytes are copied, not moved, so the same file can be read repeatedly.
  BytesRef bytes = it == files_.end() ? nullptr : Bytes::Make(it->second);
  auto why = unreadable_.find(file.path);
  std::string error = bytes                      ? ""
                      : why != unreadable_.end() ? "cannot read " + file.name + ": " + why->second
                                                 : "no such file: " + file.name;
  loop_.post([done, bytes, error] {
    if (done) done(bytes, error);
  });
}

void ScriptedFileChooser::save(const std::string& suggestedName, BytesRef bytes, SaveDone done) {
  saveCalls.emplace_back(suggestedName, bytes);
  // With nothing queued, a save succeeds. The call is recorded above whatever the answer.
  bool saved = true;
  if (!saves_.empty()) {
    saved = saves_.front();
    saves_.pop_front();
  }
  loop_.post([done, saved] {
    if (done) done(saved);
  });
}

}  // namespace plat
