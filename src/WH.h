#pragma once
// The worker program's game handler: the interface manager calls nothing on it that does any
// work. It is what keeps the worker's simulation classes linked into the program: they register
// themselves by name through RegisterWorkerClasses().

#include "GameHandler.h"

class WH : public GameHandler {
 public:
  WH();
  void Init() override {}
  void Update() override {}

  // Registers every class the worker program can be asked to create by name. Safe to call
  // more than once.
  static void RegisterWorkerClasses();
};
