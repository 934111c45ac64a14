/*
 * Checks how a listing becomes a table row of text cells and how two listings compare. One helper
 * builds listings that share eight fixed fields and differ in price, currency and model, so a test
 * can trace an outcome to one of these or to the score it sets itself. Rows are compared as whole
 * arrays or cell by cell, by index.
 */
#include "models/listing.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Values go in by position, with the link before the date and no score. Price and currency are two
// fields here but one cell of the row, so eleven values give ten cells.
Listing make_listing(std::int64_t price, std::string currency, std::string model) {
    return Listing{"Icom IC-7300 comme neuf",
                   "Icom",
                   std::move(model),
                   "Transceiver HF",
                   price,
                   std::move(currency),
                   "France",
                   "LeBonCoin",
                   "Annonce réelle",
                   "https://www.leboncoin.fr/ad/123",
                   "2026-12-20"};
}

TEST(Listing, ScoreDefaultsToZeroAndTakesPartInEqualityButNotInTheRow) {
    const Listing unscored = make_listing(1050, "€", "IC-7300");
    Listing scored = unscored;
    scored.score = 100;

    EXPECT_EQ(unscored.score, 0);
    EXPECT_EQ(unscored.as_row(), scored.as_row());
    EXPECT_NE(unscored, scored);
    EXPECT_EQ(unscored, make_listing(1050, "€", "IC-7300"));
}

TEST(Listing, RowPutsDateBeforeUrlAndWritesPriceWithOneSpace) {
    const auto row = make_listing(1050, "€", "IC-7300").as_row();
    const std::array<std::string, 10> expected{"Icom IC-7300 comme neuf",
                                               "Icom",
                                               "IC-7300",
                                               "Transceiver HF",
                                               "1050 €",
                                               "France",
                                               "LeBonCoin",
                                               "Annonce réelle",
                                               "2026-12-20",
                                               "https://www.leboncoin.fr/ad/123"};
    EXPECT_EQ(row, expected);
}

TEST(Listing, PriceCellAlwaysHoldsTheSpace) {
    EXPECT_EQ(make_listing(45, "€", "").as_row()[4], "45 €");
    EXPECT_EQ(make_listing(45, "", "").as_row()[4], "45 ");
    EXPECT_EQ(make_listing(45, "€", "").as_row()[2], "");
}

}  // namespace
}  // namespace quorvane
