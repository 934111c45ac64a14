/*
 * Turns a StoreFailure into an English sentence and carries both in the exception the store
 * throws. The kind selects the wording in english_message() and decides which other fields are
 * read, so whoever throws must fill in the fields its kind uses.
 */
#include "services/store/store_error.h"

#include <utility>

namespace quorvane {

namespace {

// Shared by the kinds that reject a file, so that each of them ends with the promise that the file
// was not changed. Callers must keep that true.
std::string refused(const StoreFailure& failure, const std::string& why) {
    return "refusing " + failure.file.string() + ": " + why + "; the file is left as it is";
}

std::string failed(const StoreFailure& failure, const char* doing) {
    return std::string(doing) + " the store " + failure.file.string() + ": " + failure.detail;
}

}  // namespace

std::string english_message(const StoreFailure& failure) {
    switch (failure.kind) {
        case StoreErrorKind::sqlite_unavailable:
            return "cannot open the store " + failure.file.string() +
                   ": cannot load SQLite: " + failure.detail;
        case StoreErrorKind::cannot_open:
            return failed(failure, "cannot open");
        case StoreErrorKind::cannot_read:
            return failed(failure, "cannot read");
        case StoreErrorKind::cannot_write:
            return failed(failure, "cannot write to");
        case StoreErrorKind::cannot_update:
            return failed(failure, "cannot update");
        case StoreErrorKind::cannot_use:
            return failed(failure, "cannot use");
        case StoreErrorKind::not_a_store_or_damaged:
            return refused(failure, "it is not a Quorvane store or it is damaged");
        case StoreErrorKind::not_a_store:
            return refused(failure, "it is not a Quorvane store");
        case StoreErrorKind::newer_version:
            // For example, store version 3 with known version 2 reads "(store version 3, this one
            // knows up to 2)".
            return refused(failure,
                           "it was written by a newer version of Quorvane (store version " +
                               std::to_string(failure.store_version) + ", this one knows up to " +
                               std::to_string(failure.known_version) + ")");
        case StoreErrorKind::damaged:
            return refused(failure, "it is damaged (" + failure.detail + ")");
        case StoreErrorKind::unreadable_filters:
            // This kind and the two below name only the search, which is all that store.cpp fills
            // in when it throws them.
            return "the filters of the saved search '" + failure.search + "' are unreadable";
        case StoreErrorKind::no_such_search:
            return "no saved search named '" + failure.search + "'";
        case StoreErrorKind::name_taken:
            return "a saved search is already named '" + failure.search + "'";
    }
    // Reached only by a kind that has no case above.
    return failure.detail;
}

// The base class is initialised before failure_, so the message is built before the failure is
// moved from.
StoreError::StoreError(StoreFailure failure)
    : std::runtime_error(english_message(failure)), failure_(std::move(failure)) {}

}  // namespace quorvane
