/*
 * Writes a client's log line to the database as received and to the server log through Printable,
 * then replies Ok without data.
 */
#include "LogCommands.h"

#include "GameServer.h"

namespace gameserver {

CommandReply LogCommands::sendLog(CommandCall& call) {
  std::string line = call.text("logdata", MaxLineBytes);
  server_.database().addLog(server_.nowMs(), call.accountId(), line);
  std::string who =
      call.accountId() ? "account " + std::to_string(*call.accountId()) : "no session";
  server_.log("client log (" + who + "): " + GameServer::Printable(line));
  return CommandReply::Ok(nullptr);
}

}  // namespace gameserver
