#pragma once
// What the game server keeps: accounts (keyed by e-mail, unique screen names, only a slow salted
// hash of the derived password), session keys and reset codes (only their hashes, with expiry
// times), the clients' log lines, the seasons with their races and race starts (read and written
// by SeasonStore), and the runs saved from those starts with each player's best (RunStore). Not
// thread-safe: GameServer serialises all calls.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "SqlConnection.h"

namespace gameserver {

struct Account {
  int64_t id = 0;
  std::string email;
  std::string screenName;
  std::string passwordHash;
};

struct LogEntry {
  int64_t timeMs = 0;
  std::optional<int64_t> accountId;
  std::string line;
};

class ServerDatabase {
 public:
  enum class CreateResult { Created, ScreenNameTaken, EmailTaken };

  // Creates the file (readable by its owner only) and its missing folders; throws SqlError saying
  // why when the file cannot be opened or is not a database.
  explicit ServerDatabase(const std::string& path);

  // E-mail and screen names compare without regard to ASCII case.
  std::optional<Account> accountByEmail(const std::string& email);
  std::optional<Account> accountByScreenName(const std::string& screenName);
  std::optional<Account> accountById(int64_t id);
  CreateResult createAccount(const std::string& email, const std::string& screenName,
                             const std::string& passwordHash, int64_t nowMs, int64_t* newId);
  void setPasswordHash(int64_t accountId, const std::string& passwordHash);

  void addSession(const std::string& keyHash, int64_t accountId, int64_t expiresMs);
  // The account of a session that has not expired at nowMs.
  std::optional<int64_t> sessionAccount(const std::string& keyHash, int64_t nowMs);
  void dropExpiredSessions(int64_t nowMs);
  // Ends every session of the account except the one stored under keepKeyHash (may be empty).
  void dropSessions(int64_t accountId, const std::string& keepKeyHash);

  // One live reset code per account: a new one replaces the old.
  void setResetCode(int64_t accountId, const std::string& codeHash, int64_t expiresMs);
  // True, and the code is used up, when it is the account's live code.
  bool takeResetCode(int64_t accountId, const std::string& codeHash, int64_t nowMs);

  void addLog(int64_t timeMs, std::optional<int64_t> accountId, const std::string& line);
  std::vector<LogEntry> logs();

  // For the commands of later features that keep tables of their own.
  SqlConnection& sql() { return db_; }

 private:
  void createRaceTables();
  std::optional<Account> oneAccount(const char* sql, const std::string& key);
  SqlConnection db_;
};

}  // namespace gameserver
