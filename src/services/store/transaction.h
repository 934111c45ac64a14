#pragma once

#include "services/store/sqlite.h"

namespace quorvane {

// A write transaction that takes the file's write lock at once (BEGIN IMMEDIATE), so that two
// processes queue on the busy time-out instead of failing on a lock upgrade. Rolled back
// unless committed.
class Transaction {
  public:
    explicit Transaction(SqliteDatabase& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (open_) {
            try {
                db_.execute("ROLLBACK");
            } catch (const StoreError&) {
                // SQLite has rolled back itself after the failure that brought us here.
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit() {
        db_.execute("COMMIT");
        open_ = false;
    }

  private:
    SqliteDatabase& db_;
    bool open_ = true;
};

}  // namespace quorvane
