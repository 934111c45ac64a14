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

const std::string CSV_HEADER =
    "\xEF\xBB\xBFtitle;brand;model;type;price;currency;country;platform;state;url;date;score\r\n";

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
        Listing listing{text(), text(), text(), text(), -i * 977, text(),
                        text(), text(), text(), text(), text(),   i};
        ASSERT_EQ(quorvane::cli::listing_json_line(listing),
                  quorvane::cli::json_line(quorvane::cli::listing_json(listing)))
            << listing.title;
    }
}

}  // namespace
