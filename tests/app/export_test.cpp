/*
 * Pins down the text that table_csv and table_json_lines make from result rows. The CSV field
 * cases vary only the title, the first of ten fields, and cut it back out of the output; the JSON
 * lines are parsed again and compared by heading. Everything works on strings in memory, so no
 * window is needed.
 */
#include "app/export.h"

#include <QTest>
#include <nlohmann/json.hpp>
#include <sstream>

using quorvane::ResultRow;

// Lets the data rows carry std::string through QVariant.
Q_DECLARE_METATYPE(std::string)

namespace {

ResultRow row_with_title(const std::string& title) {
    return {title,    "Icom",      "IC-7300",  "Transceiver HF", "900 €",
            "France", "LeBonCoin", "Occasion", "2026-12-20",     "https://www.leboncoin.fr/ad/1"};
}

// The first field of the second line (the first row after the headings).
std::string first_field_of_row(const std::string& csv) {
    // The row starts after the first CRLF, which ends the headings, and the field ends at the
    // brand set by row_with_title(). For the title a;b the row begins "a;b";Icom; and the result
    // is "a;b" with its quotes, so semicolons and line feeds in a title do no harm.
    const std::size_t start = csv.find("\r\n") + 2;
    return csv.substr(start, csv.find(";Icom;", start) - start);
}

}  // namespace

class ExportTest : public QObject {
    Q_OBJECT

  private slots:
    void csv_has_a_bom_semicolons_and_the_headings();
    void csv_fields_data();
    void csv_fields();
    void json_lines_are_one_object_per_row();
};

void ExportTest::csv_has_a_bom_semicolons_and_the_headings() {
    const std::string csv = quorvane::table_csv({row_with_title("Icom IC-7300")});
    QVERIFY(
        csv.starts_with("\xEF\xBB\xBF"
                        "Titre;Marque;Modèle;Type;Prix;Pays;Origine;Etat;Date;Lien\r\n"));
    QVERIFY(
        csv.ends_with("Icom IC-7300;Icom;IC-7300;Transceiver HF;900 €;France;LeBonCoin;"
                      "Occasion;2026-12-20;https://www.leboncoin.fr/ad/1\r\n"));
    QCOMPARE(quorvane::table_csv({}), std::string("\xEF\xBB\xBF"
                                                  "Titre;Marque;Modèle;Type;Prix;Pays;Origine;"
                                                  "Etat;Date;Lien\r\n"));
}

void ExportTest::csv_fields_data() {
    QTest::addColumn<std::string>("title");
    QTest::addColumn<std::string>("field");
    QTest::newRow("plain") << std::string("Yaesu FT-710") << std::string("Yaesu FT-710");
    QTest::newRow("semicolon") << std::string("a;b") << std::string("\"a;b\"");
    QTest::newRow("quote") << std::string("le \"top\"") << std::string("\"le \"\"top\"\"\"");
    QTest::newRow("line break") << std::string("a\nb") << std::string("\"a\nb\"");
    // The apostrophe makes a spreadsheet read text instead of a formula. The quotes in the title
    // then force quoting, so the apostrophe stands inside the outer quotes.
    QTest::newRow("formula =") << std::string("=HYPERLINK(\"x\")")
                               << std::string("\"'=HYPERLINK(\"\"x\"\")\"");
    QTest::newRow("formula +") << std::string("+33 6") << std::string("'+33 6");
    QTest::newRow("formula -") << std::string("-2+3") << std::string("'-2+3");
    QTest::newRow("formula @") << std::string("@SUM(A1)") << std::string("'@SUM(A1)");
    QTest::newRow("tab first") << std::string("\tx") << std::string("'\tx");
    // Only a leading minus counts, or model names such as this one would be altered.
    QTest::newRow("minus inside") << std::string("FT-710") << std::string("FT-710");
}

void ExportTest::csv_fields() {
    QFETCH(std::string, title);
    QFETCH(std::string, field);
    QCOMPARE(first_field_of_row(quorvane::table_csv({row_with_title(title)})), field);
}

void ExportTest::json_lines_are_one_object_per_row() {
    const std::string lines =
        quorvane::table_json_lines({row_with_title("a\nb"), row_with_title("=1+1")});
    // JSON must escape the line feed in the first title; a raw one would split the object over two
    // lines and parse() would throw.
    std::istringstream in(lines);
    std::string line;
    std::vector<nlohmann::json> objects;
    while (std::getline(in, line)) {
        objects.push_back(nlohmann::json::parse(line));
    }
    QCOMPARE(objects.size(), 2u);
    QCOMPARE(objects[0]["Titre"].get<std::string>(), std::string("a\nb"));
    QCOMPARE(objects[1]["Titre"].get<std::string>(), std::string("=1+1"));
    QCOMPARE(objects[0]["Lien"].get<std::string>(), std::string("https://www.leboncoin.fr/ad/1"));
    QCOMPARE(objects[0].size(), 10u);
}

QTEST_GUILESS_MAIN(ExportTest)
#include "export_test.moc"
