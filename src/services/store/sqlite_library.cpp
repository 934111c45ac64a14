/*
 * Opens the SQLite library at run time, looks up the functions the store needs and keeps the
 * outcome for the life of the process. load_sqlite() runs load() once, and load() has
 * resolve_all() fill a single table, so a caller gets either a complete table or a null one with
 * the reason. A failed load is kept as well: later calls return the same error without another
 * try.
 */
#include "services/store/sqlite_library.h"

#include "services/net/shared_library.h"

namespace quorvane {

namespace {

// SQLite's soname; the Debian package says which versions of it will do.
constexpr const char* LIBRARY_NAME = "libsqlite3.so.0";

bool resolve_all(SharedLibrary& library, SqliteApi& api) {
    // The chain stops at the first name that does not resolve and leaves the later pointers null,
    // so the table may be used only when this returns true.
    return library.resolve("sqlite3_open_v2", api.open_v2) &&
           library.resolve("sqlite3_extended_result_codes", api.extended_result_codes) &&
           library.resolve("sqlite3_busy_timeout", api.busy_timeout) &&
           library.resolve("sqlite3_errmsg", api.errmsg) &&
           library.resolve("sqlite3_errstr", api.errstr) &&
           library.resolve("sqlite3_exec", api.exec) &&
           library.resolve("sqlite3_changes64", api.changes64) &&
           library.resolve("sqlite3_prepare_v2", api.prepare_v2) &&
           library.resolve("sqlite3_bind_text64", api.bind_text64) &&
           library.resolve("sqlite3_bind_int64", api.bind_int64) &&
           library.resolve("sqlite3_bind_null", api.bind_null) &&
           library.resolve("sqlite3_step", api.step) &&
           library.resolve("sqlite3_column_text", api.column_text) &&
           library.resolve("sqlite3_column_bytes", api.column_bytes) &&
           library.resolve("sqlite3_column_int64", api.column_int64) &&
           library.resolve("sqlite3_column_type", api.column_type) &&
           library.resolve("sqlite3_reset", api.reset) &&
           library.resolve("sqlite3_clear_bindings", api.clear_bindings) &&
           library.resolve("sqlite3_finalize", api.finalize) &&
           library.resolve("sqlite3_close", api.close) &&
           library.resolve("sqlite3_close_v2", api.close_v2);
}

LoadedSqlite load() {
    SharedLibrary library(LIBRARY_NAME);
    // Static because the result points to it after this call has returned.
    static SqliteApi api;
    if (!library.opened() || !resolve_all(library, api)) {
        return {nullptr, library.error()};
    }
    return {&api, {}};
}

}  // namespace

const LoadedSqlite& load_sqlite() {
    // Initialised once; callers from other threads meanwhile wait for it.
    static const LoadedSqlite loaded = load();
    return loaded;
}

}  // namespace quorvane
