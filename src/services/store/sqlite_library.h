#pragma once

#include <sqlite3.h>

#include <string>

namespace quorvane {

// The functions of SQLite that the store calls, each typed by its declaration in sqlite3.h.
// Linking libsqlite3 would cost every command the binding of its 1,600 symbols at start-up,
// though only those that keep state use it: load_sqlite() opens it when the first store opens.
struct SqliteApi {
    decltype(&sqlite3_open_v2) open_v2;
    decltype(&sqlite3_extended_result_codes) extended_result_codes;
    decltype(&sqlite3_busy_timeout) busy_timeout;
    decltype(&sqlite3_errmsg) errmsg;
    decltype(&sqlite3_errstr) errstr;
    decltype(&sqlite3_exec) exec;
    decltype(&sqlite3_changes64) changes64;
    decltype(&sqlite3_prepare_v2) prepare_v2;
    decltype(&sqlite3_bind_text64) bind_text64;
    decltype(&sqlite3_bind_int64) bind_int64;
    decltype(&sqlite3_bind_null) bind_null;
    decltype(&sqlite3_step) step;
    decltype(&sqlite3_column_text) column_text;
    decltype(&sqlite3_column_bytes) column_bytes;
    decltype(&sqlite3_column_int64) column_int64;
    decltype(&sqlite3_column_type) column_type;
    decltype(&sqlite3_reset) reset;
    decltype(&sqlite3_clear_bindings) clear_bindings;
    decltype(&sqlite3_finalize) finalize;
    decltype(&sqlite3_close) close;
    decltype(&sqlite3_close_v2) close_v2;
};

// SQLite once loaded, or why it could not be.
struct LoadedSqlite {
    const SqliteApi* api = nullptr;
    std::string error;  // the loader's own words, when api is null
};

// Loads SQLite on the first call, from whichever thread; every call returns that outcome.
const LoadedSqlite& load_sqlite();

}  // namespace quorvane
