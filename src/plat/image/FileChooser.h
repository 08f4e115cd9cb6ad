#pragma once
// The platform's file chooser behind an interface: pick one or several local files under a
// filter, read a picked file's bytes, and offer bytes for saving under a suggested name. Every
// answer arrives later on the loop, never inside the call that asked.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plat/Bytes.h"
#include "plat/Value.h"

namespace plat {

class Loop;

struct FileFilter {
  std::string description;  // shown to the user
  std::string patterns;     // extension patterns separated by ";", e.g. "*.jpg;*.png"
};

struct ChosenFile {
  std::string path;  // where it lives (opaque to callers)
  std::string name;  // the name with its extension
  uint64_t size = 0;
};

class FileChooser {
 public:
  using PickDone = std::function<void(std::vector<ChosenFile> files)>;  // empty: cancelled
  using ReadDone = std::function<void(BytesRef bytes, const std::string& error)>;
  using SaveDone = std::function<void(bool saved)>;

  // Files larger than this are refused when read.
  static constexpr uint64_t kMaxReadBytes = uint64_t{256} << 20;

  virtual ~FileChooser() = default;
  virtual void pick(const std::string& title, const FileFilter& filter, bool multiple,
                    PickDone done) = 0;
  virtual void read(const ChosenFile& file, ReadDone done) = 0;
  virtual void save(const std::string& suggestedName, BytesRef bytes, SaveDone done) = 0;
};

// The desktop chooser: a dialog program (zenity) started with an argument vector, never through a
// shell; it runs on a thread of its own so the loop keeps running while the dialog is open.
class DialogFileChooser : public FileChooser {
 public:
  explicit DialogFileChooser(Loop& loop, std::string program = "zenity");
  ~DialogFileChooser() override;
  void pick(const std::string& title, const FileFilter& filter, bool multiple,
            PickDone done) override;
  void read(const ChosenFile& file, ReadDone done) override;
  void save(const std::string& suggestedName, BytesRef bytes, SaveDone done) override;

  // The argument vector of a pick dialog (tests check that no input reaches a shell).
  static std::vector<std::string> PickArguments(const std::string& program,
                                                const std::string& title,
                                                const FileFilter& filter, bool multiple);

 private:
  void runAsync(std::function<void()> job);
  Loop& loop_;
  std::string program_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::thread> threads_;
};

// A scripted chooser for tests: answers picks from a queue and serves files from memory.
class ScriptedFileChooser : public FileChooser {
 public:
  explicit ScriptedFileChooser(Loop& loop) : loop_(loop) {}
  // The next pick answers these files (an empty list is a cancel).
  void queuePick(std::vector<ChosenFile> files) { picks_.push_back(std::move(files)); }
  // Makes a file readable; answers its ChosenFile.
  ChosenFile addFile(const std::string& name, std::vector<uint8_t> bytes);
  // A file that can be picked but not read (a folder, no permission): its reads fail with error.
  ChosenFile addUnreadable(const std::string& name, std::string error);
  // Takes a file away, as one deleted after it was picked: its reads fail from now on.
  void removeFile(const ChosenFile& file);
  void queueSave(bool saved) { saves_.push_back(saved); }

  void pick(const std::string& title, const FileFilter& filter, bool multiple,
            PickDone done) override;
  void read(const ChosenFile& file, ReadDone done) override;
  void save(const std::string& suggestedName, BytesRef bytes, SaveDone done) override;

  // What the program asked for, in order.
  struct PickCall {
    std::string title;
    FileFilter filter;
    bool multiple;
  };
  std::vector<PickCall> pickCalls;
  std::vector<std::string> readCalls;
  std::vector<std::pair<std::string, BytesRef>> saveCalls;

 private:
  Loop& loop_;
  std::deque<std::vector<ChosenFile>> picks_;
  std::deque<bool> saves_;
  std::map<std::string, std::vector<uint8_t>> files_;
  std::map<std::string, std::string> unreadable_;  // path -> why
};

}  // namespace plat
