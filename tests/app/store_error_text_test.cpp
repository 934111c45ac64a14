/*
 * Checks the French sentence produced for a StoreFailure, one table row per kind. A row fills in
 * the fields its sentence needs, and the test turns the result into a QString and compares it
 * whole with the expected text. The sentences fall into three groups: an operation that failed on
 * a file, a file that was refused, and a problem with a saved search.
 */
#include "app/store_error_text.h"

#include <QTest>

#include "app/qt_text.h"

using quorvane::StoreErrorKind;
using quorvane::StoreFailure;

// The macro has to stand outside any namespace and ahead of the code that uses StoreFailure as a
// column type.
Q_DECLARE_METATYPE(StoreFailure)

class StoreErrorTextTest : public QObject {
    Q_OBJECT

  private slots:
    void every_kind_in_french_data();
    void every_kind_in_french();
};

// The designated initializers must name the members in their declaration order; those left out
// keep their default values. A new kind needs its own row here, since nothing in the test walks
// through the enumeration.
void StoreErrorTextTest::every_kind_in_french_data() {
    QTest::addColumn<StoreFailure>("failure");
    QTest::addColumn<QString>("text");
    // The path serves as text to be quoted in the sentences; this test creates no such file.
    const std::filesystem::path file = "/data/q.sqlite3";
    // From here to "cannot_use" the sentence has one shape: the operation that failed, the path, "
    // : " and the detail unchanged. Only the wording before the path depends on the kind.
    QTest::newRow("sqlite_unavailable")
        << StoreFailure{.kind = StoreErrorKind::sqlite_unavailable,
                        .file = file,
                        .detail = "libsqlite3.so.0: no"}
        << "impossible de charger SQLite pour ouvrir la base locale /data/q.sqlite3 : "
           "libsqlite3.so.0: no";
    QTest::newRow("cannot_open")
        << StoreFailure{.kind = StoreErrorKind::cannot_open,
                        .file = file,
                        .detail = "unable to open"}
        << "impossible d'ouvrir la base locale /data/q.sqlite3 : unable to open";
    QTest::newRow("cannot_read")
        << StoreFailure{.kind = StoreErrorKind::cannot_read,
                        .file = file,
                        .detail = "no such table"}
        << "impossible de lire la base locale /data/q.sqlite3 : no such table";
    QTest::newRow("cannot_write")
        << StoreFailure{.kind = StoreErrorKind::cannot_write,
                        .file = file,
                        .detail = "out of range"}
        << "impossible d'écrire dans la base locale /data/q.sqlite3 : out of range";
    QTest::newRow("cannot_update")
        << StoreFailure{.kind = StoreErrorKind::cannot_update,
                        .file = file,
                        .detail = "disk I/O error"}
        << "impossible de modifier la base locale /data/q.sqlite3 : disk I/O error";
    QTest::newRow("cannot_use") << StoreFailure{.kind = StoreErrorKind::cannot_use,
                                                .file = file,
                                                .detail = "locked"}
                                << "impossible d'utiliser la base locale /data/q.sqlite3 : locked";
    // For the refused files the path comes first, and each sentence ends by saying that the file
    // was left as it is. This row and the next set no detail, and their sentences have no place
    // for one.
    QTest::newRow("not_a_store_or_damaged")
        << StoreFailure{.kind = StoreErrorKind::not_a_store_or_damaged, .file = file}
        << "/data/q.sqlite3 refusé : ce n'est pas une base de Quorvane, ou elle est endommagée ; "
           "le fichier reste tel quel";
    QTest::newRow("not_a_store")
        << StoreFailure{.kind = StoreErrorKind::not_a_store, .file = file}
        << "/data/q.sqlite3 refusé : ce n'est pas une base de Quorvane ; le fichier reste tel quel";
    // The two versions differ so that swapping them would show: 7 is the version of the store, 2
    // the highest one the program knows.
    QTest::newRow("newer_version")
        << StoreFailure{.kind = StoreErrorKind::newer_version,
                        .file = file,
                        .store_version = 7,
                        .known_version = 2}
        << "/data/q.sqlite3 refusé : elle vient d'une version plus récente de Quorvane (base en "
           "version 7, celle-ci connaît jusqu'à la version 2) ; le fichier reste tel quel";
    // Here the detail goes into parentheses in the middle of the sentence, not after a colon at
    // its end.
    QTest::newRow("damaged")
        << StoreFailure{.kind = StoreErrorKind::damaged, .file = file, .detail = "row 3 missing"}
        << "/data/q.sqlite3 refusé : elle est endommagée (row 3 missing) ; le fichier reste tel "
           "quel";
    // The last three kinds concern a saved search: the name in .search is quoted between
    // guillemets, and no file is set or mentioned.
    QTest::newRow("unreadable_filters")
        << StoreFailure{.kind = StoreErrorKind::unreadable_filters, .search = "IC-705"}
        << "les filtres de la recherche enregistrée « IC-705 » sont illisibles";
    QTest::newRow("no_such_search")
        << StoreFailure{.kind = StoreErrorKind::no_such_search, .search = "IC-705"}
        << "aucune recherche enregistrée ne s'appelle « IC-705 »";
    QTest::newRow("name_taken") << StoreFailure{.kind = StoreErrorKind::name_taken,
                                                .search = "IC-705"}
                                << "une recherche enregistrée s'appelle déjà « IC-705 »";
}

void StoreErrorTextTest::every_kind_in_french() {
    QFETCH(StoreFailure, failure);
    QFETCH(QString, text);
    // The comparison is exact, so accents, punctuation and the spaces around colons and guillemets
    // count. A change of wording in store_error_text needs the same change in the table.
    QCOMPARE(quorvane::to_qstring(quorvane::store_error_text(failure)), text);
}

QTEST_MAIN(StoreErrorTextTest)
#include "store_error_text_test.moc"
