/*
 * Checks how a model name leads to its technical sheet. The name is first turned into a lookup
 * key, and the box then shows either the sheet stored under that key or a message that there is
 * none. The lookup table covers both steps for each name, and a separate test pins the full text
 * of one sheet.
 */
#include "app/tech_sheet.h"

#include <QTest>

using quorvane::tech_sheet_box;
using quorvane::tech_sheet_lookup_key;

Q_DECLARE_METATYPE(std::string)

class TechSheetTest : public QObject {
    Q_OBJECT

  private slots:
    void lookup_data();
    void lookup();
    void sheet_lines_follow_the_stored_order();
};

void TechSheetTest::lookup_data() {
    QTest::addColumn<std::string>("model");
    QTest::addColumn<std::string>("key");
    QTest::addColumn<std::string>("title");  // the not-found box is titled "Fiche technique"
    QTest::newRow("FT-710") << std::string("FT-710") << std::string("ft-710")
                            << std::string("Fiche technique FT-710");
    // The key gains the hyphen, but the title keeps the name as it was given.
    QTest::newRow("FT710") << std::string("FT710") << std::string("ft-710")
                           << std::string("Fiche technique FT710");
    QTest::newRow("IC7300") << std::string("IC7300") << std::string("ic-7300")
                            << std::string("Fiche technique IC7300");
    QTest::newRow("IC-7300") << std::string("IC-7300") << std::string("ic-7300")
                             << std::string("Fiche technique IC-7300");
    QTest::newRow("TS-590") << std::string("TS-590") << std::string("ts-590")
                            << std::string("Fiche technique TS-590");
    // The missing hyphen is not restored for this name, unlike FT710 and IC7300, so the key
    // differs from "ts-590" and no sheet is found.
    QTest::newRow("TS590") << std::string("TS590") << std::string("ts590")
                           << std::string("Fiche technique");
    QTest::newRow("LINCOLN-II") << std::string("LINCOLN-II") << std::string("lincoln-ii")
                                << std::string("Fiche technique LINCOLN-II");
    // The space becomes a hyphen, which leads to the same key as "LINCOLN-II".
    QTest::newRow("LINCOLN II") << std::string("LINCOLN II") << std::string("lincoln-ii")
                                << std::string("Fiche technique LINCOLN II");
    // The plus sign stays in the key, and the match must be exact: "lincoln-ii+" does not fall
    // back to "lincoln-ii".
    QTest::newRow("LINCOLN-II+") << std::string("LINCOLN-II+") << std::string("lincoln-ii+")
                                 << std::string("Fiche technique");
    // The hyphen is inserted even inside a longer name, but the remaining "a" keeps the key from
    // matching "ft-710".
    QTest::newRow("FT710A") << std::string("FT710A") << std::string("ft-710a")
                            << std::string("Fiche technique");
    QTest::newRow("every occurrence") << std::string("FT710/FT710") << std::string("ft-710/ft-710")
                                      << std::string("Fiche technique");
    QTest::newRow("empty") << std::string() << std::string() << std::string("Fiche technique");
}

void TechSheetTest::lookup() {
    QFETCH(std::string, model);
    QFETCH(std::string, key);
    QFETCH(std::string, title);
    QCOMPARE(tech_sheet_lookup_key(model), key);
    const quorvane::TechSheetBox box = tech_sheet_box(model);
    QCOMPARE(box.title, title);
    // The bare title marks the rows without a sheet. Only their text is checked here, and it
    // quotes the model as given, not the key.
    if (title == "Fiche technique") {
        QCOMPARE(box.text, "Aucune fiche intégrée pour " + model + " pour le moment.");
    }
}

void TechSheetTest::sheet_lines_follow_the_stored_order() {
    // The adjacent literals form one string. Each field is "name : value" followed by a line
    // break, including the last one, and the fields are not in alphabetical order, so sorting them
    // would fail this test.
    QCOMPARE(tech_sheet_box("LINCOLN-II").text, std::string("brand : President\n"
                                                            "power : jusqu'à 35 W selon mode\n"
                                                            "bands : 10/11 m selon version\n"
                                                            "modes : AM, FM, USB, LSB, CW\n"
                                                            "year : 2014+\n"
                                                            "weight : 1,5 kg\n"
                                                            "market : 180 à 320 €"));
}

QTEST_GUILESS_MAIN(TechSheetTest)
#include "tech_sheet_test.moc"
