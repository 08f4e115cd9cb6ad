#pragma once
// The program's game handler as the interface manager sees it: Init once when the theme is
// ready, Update on every layout pass. The game program's handler is the game shell; the worker
// program's is WH, which does nothing.

class GameHandler {
 public:
  virtual ~GameHandler() = default;
  virtual void Init() = 0;
  virtual void Update() = 0;
};
