/*
 * Wraps a SQLite connection and its prepared statements in two owning classes that report failures
 * as StoreError. Calls go through the function table from load_sqlite; the SqliteDatabase
 * constructor checks that the table exists, and the later calls rely on that. A Statement is
 * prepared on an open database, bound, stepped row by row and read by column, then reset before it
 * is used again. Parameters are numbered from 1, columns from 0.
 */
#include "services/store/sqlite.h"

#include <chrono>
#include <thread>

#include "services/store/sqlite_library.h"

namespace quorvane {

namespace {

// How long a connection waits for another process's write to end before giving up.
constexpr std::chrono::milliseconds BUSY_TIMEOUT{15'000};
constexpr std::chrono::milliseconds BUSY_RETRY{10};

// SQLite's functions, once a database is open: opening it loaded them.
const SqliteApi& sqlite() {
    return *load_sqlite().api;
}

}  // namespace

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file) : file_(file) {
    const LoadedSqlite& loaded = load_sqlite();
    if (loaded.api == nullptr) {
        throw StoreError(
            {.kind = StoreErrorKind::sqlite_unavailable, .file = file, .detail = loaded.error});
    }
    // A missing file is created. NOMUTEX leaves out SQLite's own lock on the connection, so two
    // threads must not use it at the same time.
    const int status =
        sqlite().open_v2(file.c_str(), &db_,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (status != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close; without a
        // handle only the status code can be explained.
        const std::string reason = db_ ? sqlite().errmsg(db_) : sqlite().errstr(status);
        // The destructor does not run for a constructor that throws, so the handle has to be
        // released here.
        sqlite().close(db_);
        db_ = nullptr;
        throw StoreError({.kind = StoreErrorKind::cannot_open, .file = file, .detail = reason});
    }
    sqlite().extended_result_codes(db_, 1);
    sqlite().busy_timeout(db_, static_cast<int>(BUSY_TIMEOUT.count()));
}

SqliteDatabase::~SqliteDatabase() {
    // close_v2 accepts statements that are still open and frees the connection once the last of
    // them is finalized.
    sqlite().close_v2(db_);
}

void SqliteDatabase::execute(const char* sql) {
    // exec runs each statement in the text, as the migration steps need, and stops at the first
    // error. Statements before it stay in effect unless a transaction encloses them.
    if (sqlite().exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(StoreErrorKind::cannot_update);
    }
}

// Rows changed by the latest INSERT, UPDATE or DELETE itself; rows removed through a foreign key
// cascade are not counted.
std::int64_t SqliteDatabase::changes() const {
    return sqlite().changes64(db_);
}

void SqliteDatabase::use_wal() {
    // Switching needs the file to itself, and SQLite answers "busy" at once, without its busy
    // handler, while another process holds it (two programs making the store at once).
    const auto give_up = std::chrono::steady_clock::now() + BUSY_TIMEOUT;
    for (;;) {
        const int status =
            sqlite().exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if (status == SQLITE_OK) {
            return;
        }
        // Extended codes are on, so the low byte is masked out to get the primary one: 517
        // (SQLITE_BUSY_SNAPSHOT) & 0xff is 5, SQLITE_BUSY.
        if ((status & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > give_up) {
            fail(StoreErrorKind::cannot_update);
        }
        std::this_thread::sleep_for(BUSY_RETRY);
    }
}

void SqliteDatabase::fail(StoreErrorKind kind) const {
    throw StoreError({.kind = kind, .file = file_, .detail = sqlite().errmsg(db_)});
}

Statement::Statement(const SqliteDatabase& db, const char* sql) : db_(db) {
    // Only the first statement in the text is compiled. On failure SQLite leaves the handle null,
    // so there is nothing to finalize.
    if (sqlite().prepare_v2(db.handle(), sql, -1, &statement_, nullptr) != SQLITE_OK) {
        db.fail(StoreErrorKind::cannot_read);
    }
}

Statement::~Statement() {
    sqlite().finalize(statement_);
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT: SQLite takes its own copy; the length keeps NUL bytes.
    if (sqlite().bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) != SQLITE_OK) {
        db_.fail(StoreErrorKind::cannot_write);
    }
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite().bind_int64(statement_, index, value) != SQLITE_OK) {
        db_.fail(StoreErrorKind::cannot_write);
    }
    return *this;
}

Statement& Statement::bind_or_null(int index, const std::optional<std::string>& text) {
    if (text) {
        return bind(index, std::string_view(*text));
    }
    if (sqlite().bind_null(statement_, index) != SQLITE_OK) {
        db_.fail(StoreErrorKind::cannot_write);
    }
    return *this;
}

bool Statement::step() {
    const int status = sqlite().step(statement_);
    if (status == SQLITE_ROW) {
        return true;
    }
    if (status == SQLITE_DONE) {
        return false;
    }
    // fail always throws, so this path needs no return value.
    db_.fail(StoreErrorKind::cannot_use);
}

// Steps to the end and discards any rows.
void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    // A reset alone keeps the bound values; clearing them makes each parameter NULL until it is
    // bound again.
    sqlite().reset(statement_);
    sqlite().clear_bindings(statement_);
}

std::string Statement::text(int column) const {
    // The text is fetched before its size because the fetch may convert the value to UTF-8 and
    // change its length. The pointer lasts only until the next step or reset, hence the copy.
    const auto* bytes = reinterpret_cast<const char*>(sqlite().column_text(statement_, column));
    const int size = sqlite().column_bytes(statement_, column);
    return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

std::int64_t Statement::integer(int column) const {
    return sqlite().column_int64(statement_, column);
}

// Tells NULL from the empty string or 0 that text and integer give for it. Ask before reading the
// column, since a conversion can make its reported type meaningless.
bool Statement::is_null(int column) const {
    return sqlite().column_type(statement_, column) == SQLITE_NULL;
}

}  // namespace quorvane
