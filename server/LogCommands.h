#pragma once
// "Game.SendLog": the client's usage log lines, kept with the account when a session is live.

#include "CommandTable.h"

namespace gameserver {

class GameServer;

class LogCommands {
 public:
  explicit LogCommands(GameServer& server) : server_(server) {}

  CommandReply sendLog(CommandCall& call);

  static constexpr size_t MaxLineBytes = 4096;

 private:
  GameServer& server_;
};

}  // namespace gameserver
