#include "ServerDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace gameserver {

namespace {

std::string ErrnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// Creates the folder and its missing parents, open to their owner only.
void MakeFolders(const std::filesystem::path& folder) {
  std::error_code ignored;
  if (folder.empty() || std::filesystem::is_directory(folder, ignored)) return;
  MakeFolders(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) == 0) return;
  const int code = errno;
  if (code == EEXIST && std::filesystem::is_directory(folder, ignored)) return;
  throw SqlError("cannot create the database folder " + folder.string() + ": " +
                 (code == EEXIST ? std::string("a file of that name is in the way")
                                 : ErrnoText(code)));
}

// The database holds password hashes. A file made here is readable by its owner only, and SQLite
// gives the WAL and shared-memory files it makes beside it the same permissions.
const std::string& Prepared(const std::string& path) {
  if (path.empty() || path == ":memory:") return path;
  MakeFolders(std::filesystem::path(path).parent_path());
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw SqlError("cannot open database " + path + ": " + ErrnoText(errno));
  ::close(fd);
  return path;
}

}  // namespace

ServerDatabase::ServerDatabase(const std::string& path) : db_(Prepared(path)) {
  db_.exec("PRAGMA foreign_keys = ON");
  db_.exec("PRAGMA journal_mode = WAL");
  db_.exec("PRAGMA synchronous = FULL");
  db_.exec(
      "CREATE TABLE IF NOT EXISTS accounts ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
      " screenname TEXT NOT NULL UNIQUE COLLATE NOCASE,"
      " pwhash TEXT NOT NULL,"
      " created_ms INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS sessions ("
      " keyhash TEXT PRIMARY KEY,"
      " account_id INTEGER NOT NULL REFERENCES accounts(id),"
      " expires_ms INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS resetcodes ("
      " account_id INTEGER PRIMARY KEY REFERENCES accounts(id),"
      " codehash TEXT NOT NULL,"
      " expires_ms INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS logs ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " time_ms INTEGER NOT NULL,"
      " account_id INTEGER REFERENCES accounts(id),"
      " line TEXT NOT NULL);");
  createRaceTables();
}

// Seasons and their races (SeasonStore fills them). A race's track comes from its seed; the track
// data and outline made from it are kept (Base64 of their encodings) from its first use on, so a
// race keeps its track whatever later versions of the generator make of the seed.
void ServerDatabase::createRaceTables() {
  db_.exec(
      "CREATE TABLE IF NOT EXISTS seasons ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " number INTEGER NOT NULL UNIQUE,"
      " starts_ms INTEGER NOT NULL,"
      " ends_ms INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS races ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " season_id INTEGER NOT NULL REFERENCES seasons(id),"
      " place INTEGER NOT NULL,"
      " seed INTEGER NOT NULL,"
      " created_ms INTEGER NOT NULL,"
      " opens_ms INTEGER NOT NULL,"
      " closes_ms INTEGER NOT NULL,"
      " mapdata TEXT,"
      " lowresmap TEXT,"
      " UNIQUE (season_id, place));"
      // Every start of a race hands out a validation key, which the saved run must bring back.
      "CREATE TABLE IF NOT EXISTS race_starts ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " race_id INTEGER NOT NULL REFERENCES races(id),"
      " account_id INTEGER NOT NULL REFERENCES accounts(id),"
      " valkey TEXT NOT NULL,"
      " started_ms INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS race_starts_by_player ON race_starts (account_id, race_id);"
      // Every saved run, at most one per start: a start's key is used up by its save. Times in
      // hundredths; the recording is Base64 of its LZMA bytes.
      "CREATE TABLE IF NOT EXISTS runs ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " start_id INTEGER NOT NULL UNIQUE REFERENCES race_starts(id),"
      " race_id INTEGER NOT NULL REFERENCES races(id),"
      " account_id INTEGER NOT NULL REFERENCES accounts(id),"
      " racetime INTEGER NOT NULL,"
      " bestlap INTEGER NOT NULL,"
      " recdata TEXT NOT NULL,"
      " saved_ms INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS runs_by_player ON runs (account_id, race_id);"
      // A player's best run of a race, copied from its run: what the standings rank and the
      // ghosts replay.
      "CREATE TABLE IF NOT EXISTS best_runs ("
      " race_id INTEGER NOT NULL REFERENCES races(id),"
      " account_id INTEGER NOT NULL REFERENCES accounts(id),"
      " racetime INTEGER NOT NULL,"
      " bestlap INTEGER NOT NULL,"
      " recdata TEXT NOT NULL DEFAULT '',"
      " saved_ms INTEGER NOT NULL,"
      " PRIMARY KEY (race_id, account_id));"
      "CREATE INDEX IF NOT EXISTS best_runs_by_rank"
      " ON best_runs (race_id, racetime, saved_ms, account_id);");
}

std::optional<Account> ServerDatabase::oneAccount(const char* sql, const std::string& key) {
  SqlConnection::Statement q(db_, sql);
  q.bind(1, key);
  if (!q.step()) return std::nullopt;
  return Account{q.integer(0), q.text(1), q.text(2), q.text(3)};
}

std::optional<Account> ServerDatabase::accountByEmail(const std::string& email) {
  return oneAccount("SELECT id, email, screenname, pwhash FROM accounts WHERE email = ?1", email);
}

std::optional<Account> ServerDatabase::accountByScreenName(const std::string& screenName) {
  return oneAccount("SELECT id, email, screenname, pwhash FROM accounts WHERE screenname = ?1",
                    screenName);
}

std::optional<Account> ServerDatabase::accountById(int64_t id) {
  SqlConnection::Statement q(db_,
                             "SELECT id, email, screenname, pwhash FROM accounts WHERE id = ?1");
  q.bind(1, id);
  if (!q.step()) return std::nullopt;
  return Account{q.integer(0), q.text(1), q.text(2), q.text(3)};
}

ServerDatabase::CreateResult ServerDatabase::createAccount(const std::string& email,
                                                           const std::string& screenName,
                                                           const std::string& passwordHash,
                                                           int64_t nowMs, int64_t* newId) {
  // Screen names are checked first: they are what other players see, and a taken one is the more
  // common surprise.
  if (accountByScreenName(screenName)) return CreateResult::ScreenNameTaken;
  if (accountByEmail(email)) return CreateResult::EmailTaken;
  SqlConnection::Statement q(
      db_, "INSERT INTO accounts (email, screenname, pwhash, created_ms) VALUES (?1, ?2, ?3, ?4)");
  q.bind(1, email).bind(2, screenName).bind(3, passwordHash).bind(4, nowMs);
  q.run();
  if (newId) *newId = db_.lastInsertId();
  return CreateResult::Created;
}

void ServerDatabase::setPasswordHash(int64_t accountId, const std::string& passwordHash) {
  SqlConnection::Statement q(db_, "UPDATE accounts SET pwhash = ?2 WHERE id = ?1");
  q.bind(1, accountId).bind(2, passwordHash);
  q.run();
}

void ServerDatabase::addSession(const std::string& keyHash, int64_t accountId, int64_t expiresMs) {
  SqlConnection::Statement q(
      db_, "INSERT INTO sessions (keyhash, account_id, expires_ms) VALUES (?1, ?2, ?3)");
  q.bind(1, keyHash).bind(2, accountId).bind(3, expiresMs);
  q.run();
}

std::optional<int64_t> ServerDatabase::sessionAccount(const std::string& keyHash, int64_t nowMs) {
  SqlConnection::Statement q(
      db_, "SELECT account_id FROM sessions WHERE keyhash = ?1 AND expires_ms > ?2");
  q.bind(1, keyHash).bind(2, nowMs);
  if (!q.step()) return std::nullopt;
  return q.integer(0);
}

void ServerDatabase::dropExpiredSessions(int64_t nowMs) {
  SqlConnection::Statement q(db_, "DELETE FROM sessions WHERE expires_ms <= ?1");
  q.bind(1, nowMs);
  q.run();
}

void ServerDatabase::dropSessions(int64_t accountId, const std::string& keepKeyHash) {
  SqlConnection::Statement q(db_, "DELETE FROM sessions WHERE account_id = ?1 AND keyhash != ?2");
  q.bind(1, accountId).bind(2, keepKeyHash);
  q.run();
}

void ServerDatabase::setResetCode(int64_t accountId, const std::string& codeHash,
                                  int64_t expiresMs) {
  SqlConnection::Statement q(
      db_,
      "INSERT INTO resetcodes (account_id, codehash, expires_ms) VALUES (?1, ?2, ?3)"
      " ON CONFLICT (account_id) DO UPDATE SET codehash = excluded.codehash,"
      " expires_ms = excluded.expires_ms");
  q.bind(1, accountId).bind(2, codeHash).bind(3, expiresMs);
  q.run();
}

bool ServerDatabase::takeResetCode(int64_t accountId, const std::string& codeHash, int64_t nowMs) {
  SqlConnection::Statement q(
      db_, "DELETE FROM resetcodes WHERE account_id = ?1 AND codehash = ?2 AND expires_ms > ?3");
  q.bind(1, accountId).bind(2, codeHash).bind(3, nowMs);
  q.run();
  return db_.changes() > 0;
}

void ServerDatabase::addLog(int64_t timeMs, std::optional<int64_t> accountId,
                            const std::string& line) {
  SqlConnection::Statement q(db_,
                             "INSERT INTO logs (time_ms, account_id, line) VALUES (?1, ?2, ?3)");
  q.bind(1, timeMs);
  if (accountId) {
    q.bind(2, *accountId);
  } else {
    q.bindNull(2);
  }
  q.bind(3, line);
  q.run();
}

std::vector<LogEntry> ServerDatabase::logs() {
  SqlConnection::Statement q(db_, "SELECT time_ms, account_id, line FROM logs ORDER BY id");
  std::vector<LogEntry> out;
  while (q.step()) {
    LogEntry e;
    e.timeMs = q.integer(0);
    if (!q.isNull(1)) e.accountId = q.integer(1);
    e.line = q.text(2);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace gameserver
