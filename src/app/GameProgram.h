#pragma once
// The game program on the launcher's thread: its handles (KE's thread_local ones) and its start
// object on the stage. They refer to the stage and the loop, so they must be released before
// those go, also when the run ends with an exception: left to the thread's exit, their
// destructors would reach a stage that no longer exists.

#include <memory>

#include "KE.h"

namespace plat {
class Loop;
class Stage;
}  // namespace plat

class GameProgram {
 public:
  // Creates the handles and places the start object on the stage, which starts the program.
  GameProgram(plat::Loop& loop, plat::Stage& stage, const KE::Settings& settings);
  // The start object first, then the handles, the last made first.
  ~GameProgram();
  GameProgram(const GameProgram&) = delete;
  GameProgram& operator=(const GameProgram&) = delete;

 private:
  void release();
  std::unique_ptr<KE> start_;
};
