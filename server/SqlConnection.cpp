/*
 * Wraps one SQLite connection and its prepared statements so that a failed open, exec, prepare,
 * bind or step becomes an exception. A Statement is prepared on a connection, bound, stepped and
 * read column by column. Reason supplies the error text, and fail picks the exception type for
 * statements, which keeps a constraint violation distinct from other errors.
 */
#include "SqlConnection.h"

#include <sqlite3.h>

#include <system_error>

namespace gameserver {

namespace {

// SQLite's text for a file it cannot open or use ("unable to open database file") does not say
// why; the system's error does.
std::string Reason(sqlite3* db, int rc) {
  // sqlite3_errmsg describes the connection's latest call, so Reason must run before anything else
  // uses db.
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  // Extended codes keep the primary code in the low byte: SQLITE_IOERR_READ is 266, and 266 & 0xff
  // is 10, SQLITE_IOERR.
  const int primary = rc & 0xff;
  const bool fileError = primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
                         primary == SQLITE_READONLY || primary == SQLITE_PERM;
  const int code = db ? sqlite3_system_errno(db) : 0;
  if (fileError && code != 0)
    text += " (" + std::error_code(code, std::generic_category()).message() + ")";
  return text;
}

}  // namespace

SqlConnection::SqlConnection(const std::string& path) : path_(path) {
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = Reason(db_, rc);
    // A failed open usually still hands back a handle. It must be closed here, after Reason has
    // read it, because a throwing constructor gets no destructor call.
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError("cannot open database " + path + ": " + text);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 5000);
}

// Every Statement must be gone by now: sqlite3_close refuses a connection that has unfinalized
// statements.
SqlConnection::~SqlConnection() { sqlite3_close(db_); }

void SqlConnection::exec(const char* sql) {
  char* message = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    sqlite3_free(message);
    throw SqlError("database " + path_ + ": " + Reason(db_, rc) + " (in: " + sql + ")");
  }
}

int SqlConnection::changes() const { return sqlite3_changes(db_); }
int64_t SqlConnection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

void SqlConnection::fail(int rc, const std::string& what) const {
  std::string text = "database " + path_ + ": " + what + ": " + Reason(db_, rc);
  // Extended codes are on, so a UNIQUE violation arrives as 2067; its low byte, 19, is
  // SQLITE_CONSTRAINT.
  if ((rc & 0xff) == SQLITE_CONSTRAINT) throw SqlConstraint(text);
  throw SqlError(text);
}

SqlConnection::Statement::Statement(SqlConnection& db, const char* sql) : db_(db), sql_(sql) {
  int rc = sqlite3_prepare_v2(db_.db_, sql, -1, &stmt_, nullptr);
  if (rc != SQLITE_OK) db_.fail(rc, "prepare " + sql_);
}

SqlConnection::Statement::~Statement() { sqlite3_finalize(stmt_); }

SqlConnection::Statement& SqlConnection::Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need only live through this call.
  // Index counts from 1.
  int rc =
      sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) db_.fail(rc, "bind " + sql_);
  return *this;
}

SqlConnection::Statement& SqlConnection::Statement::bind(int index, int64_t number) {
  int rc = sqlite3_bind_int64(stmt_, index, number);
  if (rc != SQLITE_OK) db_.fail(rc, "bind " + sql_);
  return *this;
}

SqlConnection::Statement& SqlConnection::Statement::bindNull(int index) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) db_.fail(rc, "bind " + sql_);
  return *this;
}

bool SqlConnection::Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.fail(rc, "run " + sql_);
}

void SqlConnection::Statement::run() {
  while (step()) {
  }
}

int64_t SqlConnection::Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string SqlConnection::Statement::text(int column) const {
  // Text is fetched before its size, since fetching may convert the value and change the byte
  // count. NULL gives an empty string; to tell them apart, call isNull before text, as the type is
  // undefined after a conversion.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

bool SqlConnection::Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace gameserver
