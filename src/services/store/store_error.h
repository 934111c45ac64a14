#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quorvane {

// What went wrong with the store, in the order a use of it meets them.
enum class StoreErrorKind {
    sqlite_unavailable,      // SQLite itself could not be loaded
    cannot_open,             // the file could not be opened
    cannot_read,             // a query could not be prepared
    cannot_write,            // a value could not be bound
    cannot_update,           // a statement of this program failed
    cannot_use,              // a step failed
    not_a_store_or_damaged,  // its header is unreadable
    not_a_store,             // another program's SQLite file
    newer_version,           // written by a newer version of this program
    damaged,                 // the integrity check found faults
    unreadable_filters,      // a saved search's filters do not parse
    no_such_search,
    name_taken,  // renaming onto another saved search's name
};

// What a store error is made of: the programs put it in their own words (the CLI with what(),
// the window in French).
struct StoreFailure {
    StoreErrorKind kind = StoreErrorKind::cannot_use;
    std::filesystem::path file{};  // the failures of the file
    std::string search{};          // the saved search concerned
    // SQLite's own words, the loader's, or the integrity check's verdict.
    std::string detail{};
    std::int64_t store_version = 0;  // newer_version: the file's
    std::int64_t known_version = 0;  // newer_version: the newest this program knows
};

// Any failure of the store; what() says it in English, for the command line.
class StoreError : public std::runtime_error {
  public:
    explicit StoreError(StoreFailure failure);

    StoreErrorKind kind() const { return failure_.kind; }
    const StoreFailure& failure() const { return failure_; }

  private:
    StoreFailure failure_;
};

// The English message of `failure`, as what() gives it.
std::string english_message(const StoreFailure& failure);

}  // namespace quorvane
