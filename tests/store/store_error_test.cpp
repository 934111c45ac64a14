/*
 * Fixes the exact English text that a StoreError builds from a StoreFailure. Each case fills in
 * the failure fields its message needs, constructs the error from it, then compares the text and
 * the kind. The refusal messages end by saying that the file is left as it is, so that wording is
 * pinned together with the cause.
 */
#include "services/store/store_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quorvane::StoreError;
using quorvane::StoreErrorKind;
using quorvane::StoreFailure;

// Pairs the input of one error with its full text. The failure is built with designated
// initializers, which must follow the order in which its members are declared; members not named
// keep their defaults.
struct EnglishCase {
    StoreFailure failure;
    std::string message;
};

// quorvane-cli prints what() as it stands: these are its texts.
TEST(StoreError, EveryKindKeepsItsEnglishMessage) {
    // Used by the cases about a file. The last three cases concern a saved search, so they set its
    // name and leave the file unset.
    const std::filesystem::path file = "/data/q.sqlite3";
    const std::vector<EnglishCase> cases{
        {{.kind = StoreErrorKind::sqlite_unavailable,
          .file = file,
          .detail = "libsqlite3.so.0: no"},
         "cannot open the store /data/q.sqlite3: cannot load SQLite: libsqlite3.so.0: no"},
        {{.kind = StoreErrorKind::cannot_open, .file = file, .detail = "unable to open"},
         "cannot open the store /data/q.sqlite3: unable to open"},
        {{.kind = StoreErrorKind::cannot_read, .file = file, .detail = "no such table: ads"},
         "cannot read the store /data/q.sqlite3: no such table: ads"},
        {{.kind = StoreErrorKind::cannot_write,
          .file = file,
          .detail = "column index out of range"},
         "cannot write to the store /data/q.sqlite3: column index out of range"},
        {{.kind = StoreErrorKind::cannot_update, .file = file, .detail = "disk I/O error"},
         "cannot update the store /data/q.sqlite3: disk I/O error"},
        {{.kind = StoreErrorKind::cannot_use, .file = file, .detail = "database is locked"},
         "cannot use the store /data/q.sqlite3: database is locked"},
        {{.kind = StoreErrorKind::not_a_store_or_damaged, .file = file},
         "refusing /data/q.sqlite3: it is not a Quorvane store or it is damaged; the file is left "
         "as it is"},
        {{.kind = StoreErrorKind::not_a_store, .file = file},
         "refusing /data/q.sqlite3: it is not a Quorvane store; the file is left as it is"},
        {{.kind = StoreErrorKind::newer_version,
          .file = file,
          .store_version = 7,
          .known_version = 2},
         "refusing /data/q.sqlite3: it was written by a newer version of Quorvane (store version "
         "7, this one knows up to 2); the file is left as it is"},
        {{.kind = StoreErrorKind::damaged, .file = file, .detail = "row 3 missing from index"},
         "refusing /data/q.sqlite3: it is damaged (row 3 missing from index); the file is left as "
         "it is"},
        {{.kind = StoreErrorKind::unreadable_filters, .search = "IC-705"},
         "the filters of the saved search 'IC-705' are unreadable"},
        {{.kind = StoreErrorKind::no_such_search, .search = "IC-705"},
         "no saved search named 'IC-705'"},
        {{.kind = StoreErrorKind::name_taken, .search = "IC-705"},
         "a saved search is already named 'IC-705'"},
    };
    // A new kind is not picked up by this loop on its own; it needs its own row above.
    for (const EnglishCase& expected : cases) {
        const StoreError error(expected.failure);
        // The expected text is a std::string, so this compares characters and not pointers.
        EXPECT_EQ(error.what(), expected.message);
        // Checked apart from the text, because code that branches on the kind would not notice a
        // wrong one behind a correct message. The message is printed to identify the case.
        EXPECT_EQ(error.kind(), expected.failure.kind) << expected.message;
    }
}

}  // namespace
