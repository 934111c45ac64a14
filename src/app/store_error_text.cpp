/*
 * Turns a StoreFailure into the French sentence the user reads. The kind selects the wording, and
 * two helpers give the shared shapes: failed() for an operation that did not succeed, refused()
 * for a file that was not accepted. The kinds about one saved search name that search instead of
 * the file.
 */
#include "app/store_error_text.h"

namespace quorvane {

namespace {

// `doing` must end where "la base locale" can follow: "impossible de lire" gives "impossible de
// lire la base locale", then the file and the detail.
std::string failed(const StoreFailure& failure, const char* doing) {
    return std::string(doing) + " la base locale " + failure.file.string() + " : " + failure.detail;
}

std::string refused(const StoreFailure& failure, const std::string& why) {
    return failure.file.string() + " refusé : " + why + " ; le fichier reste tel quel";
}

std::string quoted(const std::string& name) {
    return "« " + name + " »";
}

}  // namespace

std::string store_error_text(const StoreFailure& failure) {
    switch (failure.kind) {
        case StoreErrorKind::sqlite_unavailable:
            return "impossible de charger SQLite pour ouvrir la base locale " +
                   failure.file.string() + " : " + failure.detail;
        case StoreErrorKind::cannot_open:
            return failed(failure, "impossible d'ouvrir");
        case StoreErrorKind::cannot_read:
            return failed(failure, "impossible de lire");
        case StoreErrorKind::cannot_write:
            return failed(failure, "impossible d'écrire dans");
        case StoreErrorKind::cannot_update:
            return failed(failure, "impossible de modifier");
        case StoreErrorKind::cannot_use:
            return failed(failure, "impossible d'utiliser");
        // This kind, like the two after it, leaves out failure.detail; among the refusals only
        // `damaged` puts it in the reason.
        case StoreErrorKind::not_a_store_or_damaged:
            return refused(failure, "ce n'est pas une base de Quorvane, ou elle est endommagée");
        case StoreErrorKind::not_a_store:
            return refused(failure, "ce n'est pas une base de Quorvane");
        // With store_version 5 and known_version 3 the brackets read "base en version 5, celle-ci
        // connaît jusqu'à la version 3".
        case StoreErrorKind::newer_version:
            return refused(failure,
                           "elle vient d'une version plus récente de Quorvane (base en "
                           "version " +
                               std::to_string(failure.store_version) +
                               ", celle-ci connaît jusqu'à la version " +
                               std::to_string(failure.known_version) + ")");
        case StoreErrorKind::damaged:
            return refused(failure, "elle est endommagée (" + failure.detail + ")");
        case StoreErrorKind::unreadable_filters:
            return "les filtres de la recherche enregistrée " + quoted(failure.search) +
                   " sont illisibles";
        case StoreErrorKind::no_such_search:
            return "aucune recherche enregistrée ne s'appelle " + quoted(failure.search);
        case StoreErrorKind::name_taken:
            return "une recherche enregistrée s'appelle déjà " + quoted(failure.search);
    }
    // The switch has no default, so a compiler can warn about an enumerator left out; a value that
    // matches no case ends here with the bare detail.
    return failure.detail;
}

}  // namespace quorvane
