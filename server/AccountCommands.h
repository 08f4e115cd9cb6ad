#pragma once
// The account commands: login, session renewal, account creation, password retrieval and reset.
// Passwords arrive already derived by the client; they are only ever hashed or verified here.

#include <optional>

#include "CommandTable.h"
#include "ServerDatabase.h"

namespace gameserver {

class GameServer;

class AccountCommands {
 public:
  explicit AccountCommands(GameServer& server) : server_(server) {}

  CommandReply login(CommandCall& call);
  CommandReply reloadSession(CommandCall& call);
  CommandReply createAccount(CommandCall& call);
  CommandReply retrievePassword(CommandCall& call);
  CommandReply resetPassword(CommandCall& call);

 private:
  // The account whose e-mail and derived password are in the request, when they match.
  std::optional<Account> checkCredentials(CommandCall& call);
  GameServer& server_;
};

}  // namespace gameserver
