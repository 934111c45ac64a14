#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "services/store/store_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane {

// One SQLite connection. Values only ever reach SQL through bound parameters of a Statement.
class SqliteDatabase {
  public:
    // Opens (creating when absent) the file; throws StoreError.
    explicit SqliteDatabase(const std::filesystem::path& file);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs SQL text written in this program (never text from outside); throws StoreError.
    void execute(const char* sql);
    // Puts the file in write-ahead-log mode, waiting as long as for a busy file.
    void use_wal();
    // Rows changed by the last statement.
    std::int64_t changes() const;
    sqlite3* handle() const { return db_; }
    const std::filesystem::path& file() const { return file_; }
    // Throws StoreError of `kind` with SQLite's message of the last failure.
    [[noreturn]] void fail(StoreErrorKind kind) const;

  private:
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
};

// A prepared statement whose parameters are numbered from 1.
class Statement {
  public:
    Statement(const SqliteDatabase& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::string_view text);  // any bytes, NUL included
    Statement& bind(int index, std::int64_t value);
    Statement& bind_or_null(int index, const std::optional<std::string>& text);  // nullopt: NULL

    // True while a row is available; false once done. Throws StoreError.
    bool step();
    // Steps a statement that returns no row.
    void run();
    // Back to before the first step, bindings cleared, for the next use.
    void reset();

    std::string text(int column) const;
    std::int64_t integer(int column) const;
    bool is_null(int column) const;

  private:
    const SqliteDatabase& db_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace quorvane
