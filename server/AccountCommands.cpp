#include "AccountCommands.h"

#include <cctype>

#include "GameServer.h"
#include "plat/Ecma.h"

namespace gameserver {

namespace {

// A derived password is the text of one number; anything far longer is not one.
constexpr size_t MaxPasswordBytes = 256;

size_t Utf16Length(const std::string& text) { return plat::Ecma::Utf8ToUtf16(text).size(); }

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsBlank(const std::string& text) {
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::optional<Account> AccountCommands::checkCredentials(CommandCall& call) {
  std::string email = call.text("email");
  std::string password = call.text("password", MaxPasswordBytes);
  ServerDatabase& db = server_.database();
  std::optional<Account> account = db.accountByEmail(email);
  if (!account) return std::nullopt;
  bool match = call.withoutLock(
      [&] { return ServerCrypto::VerifyPassword(account->passwordHash, password); });
  if (!match) return std::nullopt;
  // A reset may have replaced the password while the lock was free: a session only ever comes
  // from the password in force.
  std::optional<Account> current = db.accountById(account->id);
  if (!current || current->passwordHash != account->passwordHash) return std::nullopt;
  return current;
}

CommandReply AccountCommands::login(CommandCall& call) {
  std::optional<Account> account = checkCredentials(call);
  if (!account) {
    server_.log("Account.Login refused");
    return CommandReply::Ok("noauth");
  }
  plat::Value data = plat::Value::NewRecord();
  data.set("sessionkey", server_.openSession(account->id));
  data.set("email", account->email);
  data.set("screenname", account->screenName);
  data.set("accountid", std::to_string(account->id));
  server_.log("Account.Login account " + std::to_string(account->id));
  return CommandReply::Ok(data);
}

CommandReply AccountCommands::reloadSession(CommandCall& call) {
  std::optional<Account> account = checkCredentials(call);
  if (!account) {
    server_.log("Account.ReloadSession refused");
    // An error, not a code: the client would otherwise take the code for its new key.
    return CommandReply::Error("Login credentials are not valid");
  }
  server_.log("Account.ReloadSession account " + std::to_string(account->id));
  return CommandReply::Ok(server_.openSession(account->id));
}

CommandReply AccountCommands::createAccount(CommandCall& call) {
  std::string password = call.text("password", MaxPasswordBytes);
  std::string screenName = call.text("screenname");
  std::string email = call.text("email");
  // The client checks the same bounds; the server holds them for every other sender.
  size_t nameLength = Utf16Length(screenName);
  if (nameLength < 3 || nameLength > 15)
    throw CommandFailure("Screen name must have 3 to 15 characters");
  size_t emailLength = Utf16Length(email);
  if (emailLength < 4 || emailLength > 50)
    throw CommandFailure("Email must have 4 to 50 characters");
  if (password.empty()) throw CommandFailure("Missing or invalid request value: password");

  std::string hash = call.withoutLock(
      [&] { return ServerCrypto::HashPassword(password, server_.config().hashCost); });
  int64_t id = 0;
  switch (server_.database().createAccount(email, screenName, hash, server_.nowMs(), &id)) {
    case ServerDatabase::CreateResult::ScreenNameTaken:
      server_.log("Account.CreateAccount: screen name taken");
      return CommandReply::Ok("screennameexists");
    case ServerDatabase::CreateResult::EmailTaken:
      server_.log("Account.CreateAccount: e-mail taken");
      return CommandReply::Ok("emailexists");
    case ServerDatabase::CreateResult::Created:
      break;
  }
  server_.log("Account.CreateAccount account " + std::to_string(id) + " (" +
              GameServer::Printable(screenName) + ")");
  return CommandReply::Ok("done");
}

// Accounts are keyed by e-mail, so every account has one; "noemail" answers a request that names
// no e-mail at all.
CommandReply AccountCommands::retrievePassword(CommandCall& call) {
  std::string email = call.textOrEmpty("email");
  if (IsBlank(email)) return CommandReply::Ok("noemail");
  std::optional<Account> account = server_.database().accountByEmail(email);
  if (!account) {
    server_.log("Account.RetrievePassword: no such account");
    return CommandReply::Ok("doesnotexist");
  }
  std::string code = ServerCrypto::NewResetCode();
  int64_t minutes = server_.config().resetCodeMinutes;
  server_.database().setResetCode(account->id, ServerCrypto::LookupHash(code),
                                  server_.nowMs() + minutes * 60 * 1000);
  // No mail is sent from here: this log line stands in for the mail to the player, so it is the
  // one place a secret (the reset code) is written out.
  server_.log("password reset code for account " + std::to_string(account->id) + " <" +
              GameServer::Printable(account->email) + ">: " + code + " (valid " +
              std::to_string(minutes) + " minutes)");
  return CommandReply::Ok("done");
}

// `username` names the account as the player knows it: its e-mail (what the login and the
// retrieve form ask for) or its screen name.
CommandReply AccountCommands::resetPassword(CommandCall& call) {
  std::string username = call.text("username");
  std::string code = Upper(call.text("resetcode", 64));
  std::string password = call.text("newpassword", MaxPasswordBytes);
  if (password.empty()) throw CommandFailure("Missing or invalid request value: newpassword");
  ServerDatabase& db = server_.database();
  // One text can be the e-mail of one account and the screen name of another: the code decides.
  std::optional<Account> account;
  for (const std::optional<Account>& candidate :
       {db.accountByEmail(username), db.accountByScreenName(username)}) {
    if (candidate &&
        db.takeResetCode(candidate->id, ServerCrypto::LookupHash(code), server_.nowMs())) {
      account = candidate;
      break;
    }
  }
  if (!account) {
    server_.log("Account.ResetPassword: wrong code");
    return CommandReply::Ok("wrongcode");
  }
  std::string hash = call.withoutLock(
      [&] { return ServerCrypto::HashPassword(password, server_.config().hashCost); });
  db.setPasswordHash(account->id, hash);
  // Whoever knew the old password is signed out everywhere; a player who resets while signed in
  // to this very account keeps the session the request came with.
  std::string keep;
  if (call.accountId() == account->id)
    keep = ServerCrypto::LookupHash(call.request().get("sessionkey").text());
  db.dropSessions(account->id, keep);
  server_.log("Account.ResetPassword account " + std::to_string(account->id));
  return CommandReply::Ok("done");
}

}  // namespace gameserver
