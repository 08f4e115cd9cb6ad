#pragma once
// A thin owner of one SQLite connection with prepared statements that bind every outside value as
// a parameter. Failures throw SqlError naming the file, the statement's purpose and SQLite's text
// (with the system's reason when a file could not be opened or used).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace gameserver {

class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqlConnection {
 public:
  // Opens (creating) the file; ":memory:" gives a private in-memory database.
  explicit SqlConnection(const std::string& path);
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // Runs fixed SQL text of our own (schema, pragmas, transactions); never outside input.
  void exec(const char* sql);
  int changes() const;
  int64_t lastInsertId() const;

  class Statement {
   public:
    Statement(SqlConnection& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, int64_t number);
    Statement& bindNull(int index);
    // True while a row is ready; false when done. A constraint violation throws SqlConstraint.
    bool step();
    // Steps to the end, for statements that return no rows.
    void run();

    int64_t integer(int column) const;
    std::string text(int column) const;
    bool isNull(int column) const;

   private:
    SqlConnection& db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
  };

 private:
  [[noreturn]] void fail(int rc, const std::string& what) const;
  std::string path_;  // named in every error
  sqlite3* db_ = nullptr;
};

// A UNIQUE or other constraint refused a write; callers turn it into a reply code.
class SqlConstraint : public SqlError {
 public:
  using SqlError::SqlError;
};

}  // namespace gameserver
