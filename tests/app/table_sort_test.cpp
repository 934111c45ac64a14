/*
 * Checks the number read from a price cell and the row order that sorting by a column gives. The
 * sort tests build rows from a list of cells, tag each with its input position, sort them in place
 * and compare the tags that come out. The tables fix three rules: prices compare as numbers, texts
 * compare without regard to case, and equal cells keep their input order in both directions.
 */
#include "app/table_sort.h"

#include <QTest>

using quorvane::price_sort_key;
using quorvane::ResultRow;
using quorvane::sort_rows;

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

constexpr std::size_t TITLE = 0;
constexpr std::size_t PRICE = 4;

// Rows that differ in one column; column 9 holds the row's name so that the order can be read.
std::vector<ResultRow> rows_with(std::size_t column, const std::vector<std::string>& cells) {
    // The sorted column must not be 9, because the tag would then overwrite the cell under test.
    std::vector<ResultRow> rows;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        ResultRow row;
        row[column] = cells[i];
        // The number is the position before sorting, so ties left in place show up as rising
        // numbers, such as row1 before row5.
        row[9] = "row" + std::to_string(i);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> names(const std::vector<ResultRow>& rows) {
    std::vector<std::string> result;
    for (const ResultRow& row : rows) {
        result.push_back(row[9]);
    }
    return result;
}

}  // namespace

class TableSortTest : public QObject {
    Q_OBJECT

  private slots:
    void price_key_data();
    void price_key();
    void sorts_stably_data();
    void sorts_stably();
};

void TableSortTest::price_key_data() {
    QTest::addColumn<std::string>("cell");
    QTest::addColumn<qint64>("key");
    // The key is wrapped in qint64 because Qt Test requires the streamed type to match the column
    // type; a plain int would be rejected when the table is built.
    QTest::newRow("price and currency") << std::string("450 €") << qint64(450);
    QTest::newRow("leading white space") << std::string("  \t 12 €") << qint64(12);
    QTest::newRow("no-break space after the number") << std::string("12\u00a0€") << qint64(12);
    QTest::newRow("plus sign") << std::string("+7 €") << qint64(7);
    QTest::newRow("minus sign") << std::string("-5 €") << qint64(-5);
    QTest::newRow("no currency") << std::string("90") << qint64(90);
    QTest::newRow("empty") << std::string() << qint64(0);
    QTest::newRow("blank") << std::string("   ") << qint64(0);
    QTest::newRow("first word is text") << std::string("€ 450") << qint64(0);
    // The whole first word must be a number: "450€" has no white space before the sign, so it
    // gives 0 and not 450.
    QTest::newRow("number glued to its sign") << std::string("450€") << qint64(0);
    QTest::newRow("decimal point") << std::string("12.5 €") << qint64(0);
    QTest::newRow("two signs") << std::string("+-5 €") << qint64(0);
    QTest::newRow("sign alone") << std::string("- €") << qint64(0);
    // Twenty digits exceed the 64-bit maximum of 9223372036854775807; the key is then 0, not a
    // wrapped or clamped number.
    QTest::newRow("too large for a price") << std::string("99999999999999999999 €") << qint64(0);
}

void TableSortTest::price_key() {
    QFETCH(std::string, cell);
    QFETCH(qint64, key);
    QCOMPARE(price_sort_key(cell), key);
}

void TableSortTest::sorts_stably_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<std::vector<std::string>>("cells");
    QTest::addColumn<std::vector<std::string>>("order");
    // The keys are 300, 50, 300, 0, 1000 and 50. Ascending, that puts "abc" first (row3), then the
    // 50s (row1, row5), the 300s (row0, row2) and 1000 (row4).
    const std::vector<std::string> prices{"300 €", "50 €", "300 €", "abc", "1000 €", "50 €"};
    QTest::newRow("prices ascending, ties in place, text as 0")
        << int(PRICE) << false << prices
        << std::vector<std::string>{"row3", "row1", "row5", "row0", "row2", "row4"};
    // Reversing the ascending result would give row4, row2, row0, row5, row1, row3, with the ties
    // turned round. The expected order keeps row0 before row2 and row1 before row5.
    QTest::newRow("prices descending keeps ties in place too")
        << int(PRICE) << true << prices
        << std::vector<std::string>{"row4", "row0", "row2", "row1", "row5", "row3"};
    // Compared as text, "10 €" would come before "9 €".
    QTest::newRow("numbers, not texts")
        << int(PRICE) << false << std::vector<std::string>{"9 €", "10 €", "-1 €"}
        << std::vector<std::string>{"row2", "row0", "row1"};
    QTest::newRow("case ignored, ties in place, accents after z")
        << int(TITLE) << false
        << std::vector<std::string>{"Ampli", "alinco", "écran", "Alinco", "zodiac"}
        << std::vector<std::string>{"row1", "row3", "row0", "row4", "row2"};
    QTest::newRow("text descending")
        << int(TITLE) << true << std::vector<std::string>{"b", "A", "a", "C"}
        << std::vector<std::string>{"row3", "row0", "row1", "row2"};
    // After the common "icom", the space (U+0020) comes before the hyphen (U+002D), hence row0
    // before row2.
    QTest::newRow("a text before every longer text it begins")
        << int(TITLE) << false << std::vector<std::string>{"icom ic", "icom", "icom-"}
        << std::vector<std::string>{"row1", "row0", "row2"};
    // Ignoring case has to cover accented letters: É (U+00C9) is below é (U+00E9), so raw text
    // would put "Éa" before "é". Once folded, "é" is the shorter text and comes first, and ā
    // (U+0101) ends the list.
    QTest::newRow("code point order, not byte order of the raw text")
        << int(TITLE) << false << std::vector<std::string>{"\u00e9", "\u00c9a", "E", "\u0101"}
        << std::vector<std::string>{"row2", "row0", "row1", "row3"};
    QTest::newRow("ISO dates in calendar order")
        << 8 << false << std::vector<std::string>{"2026-12-20", "2025-01-31", "2026-02-01"}
        << std::vector<std::string>{"row1", "row2", "row0"};
}

void TableSortTest::sorts_stably() {
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(std::vector<std::string>, cells);
    QFETCH(std::vector<std::string>, order);
    std::vector<ResultRow> rows = rows_with(static_cast<std::size_t>(column), cells);
    sort_rows(rows, static_cast<std::size_t>(column), descending);
    QCOMPARE(names(rows), order);
}

QTEST_GUILESS_MAIN(TableSortTest)
#include "table_sort_test.moc"
