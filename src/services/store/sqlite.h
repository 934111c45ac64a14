#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvane {

// Any failure of the store: the message is meant for the user as it stands.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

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
    [[noreturn]] void fail(std::string_view doing) const;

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
