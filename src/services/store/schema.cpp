/*
 * Holds the SQL steps that build the store and the routine that brings a database file up to the
 * last of them. The routine reads the file's identity, version and object count, and refuses a
 * foreign, newer or damaged file before it writes anything. Only then does it switch to WAL, turn
 * on foreign keys and, if the version is behind, run the outstanding steps in one transaction. The
 * tables depend on this: their cascading deletes work only on a connection that has foreign keys
 * on.
 */
#include "services/store/schema.h"

#include <string>

#include "services/store/transaction.h"

namespace quorvane {

// The array's size serves as the newest version number, so appending a step means raising the 2
// here and in the header.
const std::array<const char*, 2> MIGRATIONS{
    // 1: saved searches, ads, their price observations, what each saved search has shown.
    R"sql(
CREATE TABLE saved_searches (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    request TEXT NOT NULL,
    interval_seconds INTEGER NOT NULL,
    notify INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    last_run_at TEXT,
    run_count INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE ads (
    id INTEGER PRIMARY KEY,
    key TEXT NOT NULL UNIQUE,
    platform TEXT NOT NULL,
    url TEXT NOT NULL,
    title TEXT NOT NULL,
    brand TEXT NOT NULL,
    model TEXT NOT NULL,
    type TEXT NOT NULL,
    country TEXT NOT NULL,
    first_seen TEXT NOT NULL,
    last_seen TEXT NOT NULL,
    first_price INTEGER NOT NULL,
    last_price INTEGER NOT NULL,
    times_seen INTEGER NOT NULL
);
CREATE INDEX ads_by_model ON ads(model);
CREATE TABLE price_observations (
    id INTEGER PRIMARY KEY,
    ad_id INTEGER NOT NULL REFERENCES ads(id) ON DELETE CASCADE,
    observed_at TEXT NOT NULL,
    price INTEGER NOT NULL
);
CREATE INDEX price_observations_by_ad ON price_observations(ad_id);
CREATE INDEX price_observations_by_time ON price_observations(observed_at);
CREATE TABLE shown_ads (
    search_id INTEGER NOT NULL REFERENCES saved_searches(id) ON DELETE CASCADE,
    ad_id INTEGER NOT NULL REFERENCES ads(id) ON DELETE CASCADE,
    shown_price INTEGER NOT NULL,
    PRIMARY KEY (search_id, ad_id)
) WITHOUT ROWID;
)sql",
    // 2: platforms that asked a saved search to wait.
    R"sql(
CREATE TABLE platform_backoff (
    search_id INTEGER NOT NULL REFERENCES saved_searches(id) ON DELETE CASCADE,
    platform TEXT NOT NULL,
    status INTEGER NOT NULL,
    failures INTEGER NOT NULL,
    runs_to_skip INTEGER NOT NULL,
    PRIMARY KEY (search_id, platform)
) WITHOUT ROWID;
)sql",
};

namespace {

std::int64_t pragma_number(const SqliteDatabase& db, const char* sql) {
    Statement statement(db, sql);
    return statement.step() ? statement.integer(0) : 0;
}

}  // namespace

void prepare_store(SqliteDatabase& db, std::int32_t application_id) {
    const int newest = static_cast<int>(MIGRATIONS.size());
    std::int64_t owner = 0;
    std::int64_t version = 0;
    std::int64_t objects = 0;
    try {
        // One statement, so one snapshot: another process may be making the store meanwhile.
        Statement header(db,
                         "SELECT (SELECT application_id FROM pragma_application_id), "
                         "(SELECT user_version FROM pragma_user_version), "
                         "(SELECT count(*) FROM sqlite_schema)");
        if (header.step()) {
            owner = header.integer(0);
            version = header.integer(1);
            objects = header.integer(2);
        }
    } catch (const StoreError&) {
        // SQLite reads a file at the first query rather than on opening, so a file that is no
        // database at all shows up here.
        throw StoreError({.kind = StoreErrorKind::not_a_store_or_damaged, .file = db.file()});
    }
    // An application id of 0 alone does not make a file new: one that has tables but no id belongs
    // to something else and is refused below.
    const bool empty = owner == 0 && version == 0 && objects == 0;
    if (!empty && owner != application_id) {
        throw StoreError({.kind = StoreErrorKind::not_a_store, .file = db.file()});
    }
    if (version > newest) {
        throw StoreError({.kind = StoreErrorKind::newer_version,
                          .file = db.file(),
                          .store_version = version,
                          .known_version = newest});
    }
    if (!empty) {
        Statement check(db, "PRAGMA quick_check");
        std::string verdict;
        try {
            // quick_check answers with the single row "ok" or with rows that describe problems, so
            // the first row is enough to decide and to report.
            verdict = check.step() ? check.text(0) : "no answer";
        } catch (const StoreError&) {
            verdict = "unreadable";
        }
        if (verdict != "ok") {
            throw StoreError(
                {.kind = StoreErrorKind::damaged, .file = db.file(), .detail = verdict});
        }
    }

    db.use_wal();
    // SQLite keeps this setting per connection and ignores it inside a transaction, so it is set
    // before the transaction begins and even when the version is current.
    db.execute("PRAGMA foreign_keys = ON");
    if (version == newest) {
        return;
    }
    Transaction transaction(db);
    // Another process may have migrated the file since it was read above.
    for (auto v = pragma_number(db, "PRAGMA user_version"); v < newest; ++v) {
        // An empty file starts at v = 0 and runs both steps; a store at version 1 runs only
        // MIGRATIONS[1].
        db.execute(MIGRATIONS[static_cast<std::size_t>(v)]);
    }
    // PRAGMA takes no bound parameter; both values are this program's own numbers.
    db.execute(("PRAGMA application_id = " + std::to_string(application_id)).c_str());
    // The version number is stored in the database file and obeys the transaction, so the new
    // tables and their number are committed together.
    db.execute(("PRAGMA user_version = " + std::to_string(newest)).c_str());
    transaction.commit();
}

}  // namespace quorvane
