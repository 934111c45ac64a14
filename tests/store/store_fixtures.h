#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "models/listing.h"
#include "services/store/store.h"

namespace quorvane::testing {

// A fresh path for a store file in the test temporary folder, named after the running test and
// process, so that builds running the same tests at once keep apart.
inline std::filesystem::path fresh_store_path(const std::string& suffix = "") {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path path =
        std::filesystem::path(::testing::TempDir()) /
        ("store_" + std::to_string(::getpid()) + "_" + std::string(test->test_suite_name()) + "_" +
         test->name() + suffix + ".sqlite3");
    for (const char* extra : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path.string() + extra);
    }
    return path;
}

inline Listing ad(const std::string& url, std::int64_t price, const std::string& model = "FT-710",
                  const std::string& title = "Yaesu FT-710") {
    return Listing{title,       "Yaesu",          model, "Transceiver", price, "€", "France",
                   "LeBonCoin", "Annonce réelle", url,   "2026-12-21",  100};
}

// The first column of the first row of a query written by the test, -1 when there is none.
inline std::int64_t number(const SqliteDatabase& db, const std::string& sql) {
    Statement statement(db, sql.c_str());
    return statement.step() ? statement.integer(0) : -1;
}

// Makes the store file with one saved search of that name and default filters.
inline void make_store_with_search(const std::filesystem::path& path, const std::string& name) {
    Store store(path);
    SavedSearch search;
    search.name = name;
    store.save_search(search);
}

}  // namespace quorvane::testing
