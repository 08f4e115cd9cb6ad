#pragma once
// The start class of both programs and their service handles. Each program has its own set:
// the game program on the main thread, the worker program on its worker's thread, so every
// handle is thread_local. The launcher (or a test) creates the program's handles, gives the
// settings, then places a start object on the stage, which runs Init.

#include <memory>
#include <string>

#include "plat/display/Node.h"
#include "plat/Value.h"

class IM;
class UD;
class SC;
class GameHandler;
namespace plat {
class Loop;
class Mixer;
class Stage;
class Worker;
}  // namespace plat

class KE {
 public:
  // ---- the program's handles ----
  static thread_local plat::Value DAT;                // the shared record
  static thread_local std::shared_ptr<IM> ITM;        // the interface manager
  static thread_local std::shared_ptr<GameHandler> ITH;  // the game handler
  static thread_local std::shared_ptr<UD> UDH;        // the user session
  static thread_local std::shared_ptr<SC> SVC;        // the server client
  static thread_local std::shared_ptr<void> AFM, ACM;  // file and camera managers: never offered
  // The program's loop: its clock, timers and frames (the platform's, not the system's).
  static thread_local plat::Loop* LOOP;
  // The program's sound mixer (the platform's), set by whoever opens the sound output; none in
  // the worker program, and none where nobody opened one (sounds then stay silent).
  static thread_local std::shared_ptr<plat::Mixer> AUDIO;
  // The game program's start object, whose CloseApp ends the application. A record cannot hold
  // an object, so this handle stands for DAT's "AppObj".
  static thread_local KE* APP;

  // Settings the launcher hands to the game program's start.
  struct Settings {
    std::string server;                 // server base address, no trailing "/"
    std::string holderType = "Android";
  };

  // Creates the game program's handles in their order (DAT, ITM, ITH, UDH, SVC). `handler` is
  // the game handler; null gives a handler that does nothing (until the game shell exists).
  static void CreateGameProgram(plat::Loop& loop, std::shared_ptr<GameHandler> handler = nullptr);
  // Creates the worker program's handles (ITH is WH) on the calling (worker) thread.
  static void CreateWorkerProgram(plat::Loop& loop);
  // Releases this thread's handles (the end of a program), the last made first.
  static void ReleaseProgram();

  // ---- the start object ----
  // With autoinit, placing node() on the stage runs Init once (game program: with the settings).
  explicit KE(bool autoinit = true);
  KE(bool autoinit, Settings settings);
  ~KE();
  KE(const KE&) = delete;
  KE& operator=(const KE&) = delete;

  const plat::NodeRef& node() const { return Node; }
  void Init(const plat::Value& url, plat::Stage* stage, const std::string& holdertype,
            std::shared_ptr<void> holdercls);
  // Ends the application (game program only).
  void CloseApp();

  // The worker program: what a worker runs on its own thread (see IM::CreateWorker).
  static void RunWorkerProgram(plat::Worker& worker);

 private:
  plat::NodeRef Node;
  Settings Config;
  plat::Stage* StageRef = nullptr;
  plat::ListenerId AddedListener = 0;
  bool Started = false;
};
