/*
 * Pins down the text forms of listings: CSV records, JSON lines and the aligned table. The CSV and
 * writer cases use listings that differ only in title and check the text written to a string
 * stream. The JSON case sets two ways of writing the same line against each other over random
 * texts, and the writer case compares adding listings one by one with writing them all at once.
 */
#include "cli/listing_formats.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/listing_json.h"

namespace {

using quorvane::Listing;

// Starts with the UTF-8 byte order mark and ends in CRLF. Its length is also the offset at which
// the first record is looked for.
const std::string CSV_HEADER =
    "\xEF\xBB\xBFtitle;brand;model;type;price;currency;country;platform;state;url;date;score\r\n";

// The URL holds a semicolon on purpose: it is the CSV separator, so that cell has to come out
// quoted in each record.
Listing listing_titled(std::string title) {
    return Listing{std::move(title),
                   "Yaesu",
                   "FT-710",
                   "Transceiver HF",
                   650,
                   "€",
                   "Italie",
                   "Subito",
                   "Annonce réelle",
                   "https://www.subito.it/a/1.htm?x=1;y=2",
                   "2026-12-21",
                   100};
}

std::string csv_of(const std::vector<Listing>& listings) {
    std::ostringstream out;
    quorvane::cli::write_csv(out, listings);
    return out.str();
}

TEST(ListingCsv, ByteOrderMarkHeaderAndTheTwelveFieldsInOrder) {
    EXPECT_EQ(csv_of({}), CSV_HEADER);
    EXPECT_EQ(csv_of({listing_titled("Yaesu FT-710, très bon état")}),
              CSV_HEADER +
                  "Yaesu FT-710, très bon état;Yaesu;FT-710;Transceiver HF;650;€;Italie;Subito;"
                  "Annonce réelle;\"https://www.subito.it/a/1.htm?x=1;y=2\";2026-12-21;100\r\n");
}

TEST(ListingCsv, QuotesAndNeutralisesCells) {
    // Two rules combine here. A cell holding a semicolon, a quote or a line break is put in quotes
    // with its inner quotes doubled; a cell starting with =, +, -, @, tab or carriage return first
    // gets an apostrophe, so that a spreadsheet takes it as text. The HYPERLINK title needs both,
    // so the apostrophe stands inside the quotes. A comma needs neither.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", ""},
        {"a,b", "a,b"},
        {"a;b", "\"a;b\""},
        {"15\" écran", "\"15\"\" écran\""},
        {"deux\nlignes", "\"deux\nlignes\""},
        {"fin\r\n", "\"fin\r\n\""},
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+33 6 12 34 56 78", "'+33 6 12 34 56 78"},
        {"-20 % Icom", "'-20 % Icom"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\t=1+1", "'\t=1+1"},
        {"\r=1+1", "\"'\r=1+1\""},
        {"Icom =+-@", "Icom =+-@"},  // only the first character counts
    };
    for (const auto& [title, cell] : cases) {
        const std::string csv = csv_of({listing_titled(title)});
        // The 7 is the length of ";Yaesu;". Comparing up to the next cell's end also catches extra
        // characters after the title, which a comparison of the cell alone would miss.
        EXPECT_EQ(csv.substr(CSV_HEADER.size(), cell.size() + 7), cell + ";Yaesu;") << title;
    }
}

// The JSON line written field by field is the one the JSON value gives, whatever the texts
// hold: quotes, backslashes, control characters, DEL, ill-formed UTF-8, U+FFFD, other scripts.
TEST(ListingJsonLine, SameAsTheJsonValue) {
    const std::vector<std::string> pieces{"a",
                                          "Z",
                                          " ",
                                          "\"",
                                          "\\",
                                          "/",
                                          "\n",
                                          "\t",
                                          "\x01",
                                          "\x1F",
                                          "\x7F",
                                          "é",
                                          "€",
                                          "\xEF\xBF\xBD",
                                          "\xFF",
                                          "\xC3",
                                          "\xE2\x82",
                                          "\xED\xA0\x80",
                                          "\xF4\x90\x80\x80",
                                          "日本",
                                          "\U0001F4FB",
                                          "\u2028"};
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 random(20261221);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 8);
    const auto text = [&] {
        std::string result;
        for (int n = length(random); n > 0; --n) {
            result += pieces[piece(random)];
        }
        return result;
    };
    for (int i = 0; i < 3000; ++i) {
        // Braces evaluate the text() calls from left to right, which keeps the random sequence
        // tied to the fields. Prices run from 0 down to -2930023 (2999 * 977), so negative numbers
        // are covered as well.
        Listing listing{text(), text(), text(), text(), -i * 977, text(),
                        text(), text(), text(), text(), text(),   i};
        ASSERT_EQ(quorvane::cli::listing_json_line(listing),
                  quorvane::cli::json_line(quorvane::cli::listing_json(listing)))
            << listing.title;
    }
}

// JSON lines and CSV records are written as each listing is added; the table, whose columns fit
// the widest cell of any row, only at the end.
TEST(ListingWriter, WritesAsListingsComeExceptTheTable) {
    const Listing first = listing_titled("Icom IC-7300");
    const Listing second = listing_titled("Yaesu FT-710, très bon état");
    for (const std::string format : {"jsonl", "csv", "table"}) {
        std::ostringstream out;
        quorvane::cli::ListingWriter writer(out, format);
        writer.add(first);
        // Taken before the second add, this shows what has reached the stream by then: the first
        // listing for jsonl and csv, nothing for the table.
        const std::string after_first = out.str();
        writer.add(second);
        writer.finish();
        std::ostringstream whole;
        quorvane::cli::write_listings(whole, format, {first, second});
        EXPECT_EQ(out.str(), whole.str()) << format;
        if (format == "table") {
            EXPECT_EQ(after_first, "");
        } else {
            EXPECT_NE(after_first.find("Icom IC-7300"), std::string::npos) << format;
            EXPECT_EQ(after_first.find("Yaesu FT-710,"), std::string::npos) << format;
        }
    }
    // "Yaesu FT-710, très bon état" is 27 code points, "Titre" 5, then the gap of two spaces.
    std::ostringstream table;
    quorvane::cli::write_table(table, {first, second});
    // The title has 27 code points but 29 bytes, because of its two accented letters. Padding
    // counted in bytes would put two spaces too many before "Marque".
    EXPECT_TRUE(table.str().starts_with("Titre" + std::string(22 + 2, ' ') + "Marque"))
        << table.str();
}

}  // namespace
