#pragma once
// One write transaction for a scope: everything in it lands together or, when the scope is left
// by an exception, not at all.

#include "SqlConnection.h"

namespace gameserver {

class SqlTransaction {
 public:
  explicit SqlTransaction(SqlConnection& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
  ~SqlTransaction() {
    if (open_) {
      try {
        db_.exec("ROLLBACK");
      } catch (...) {
        // SQLite has rolled back by itself when a statement in it failed that way.
      }
    }
  }
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  void commit() {
    db_.exec("COMMIT");
    open_ = false;
  }

 private:
  SqlConnection& db_;
  bool open_ = true;
};

}  // namespace gameserver
