/*
 * Guards the contents of the catalogue tables that other code relies on by position or order: the
 * ends of the lists, the order of the aliases and the layout of the technical sheets.
 */
#include "data/catalog.h"

#include <gtest/gtest.h>

#include "services/text/normalize.h"

namespace quorvane {
namespace {

TEST(Catalog, ListsStartAndEndWhereTheDropDownsAndButtonsNeedThem) {
    EXPECT_EQ(BRANDS.front(), "Icom");
    EXPECT_EQ(BRANDS.back(), "FlexRadio");
    // The quick brands are the first QUICK_BRAND_COUNT entries, so adding a brand among them moves
    // this boundary.
    EXPECT_EQ(BRANDS[QUICK_BRAND_COUNT - 1], "TYT");
    EXPECT_EQ(TYPES.front(), "Transceiver HF");
    EXPECT_EQ(ZONES.front(), "Monde");
    EXPECT_EQ(PLATFORMS.back(), "HamAds");
}

// Aliases apply in table order, each once, on what the ones before left.
TEST(Catalog, AliasesApplyInOrderInsideLongerWords) {
    // "yasu ft 710" needs two changes, the brand and the hyphen. "mic 7300" gains its hyphen
    // although "ic" is only the end of a word.
    const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"lincoln 2+", "lincoln ii"},
        {"yasu ft 710", "yaesu ft-710"},
        {"mic 7300", "mic-7300"},
        {"ft 7100", "ft-7100"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize(c.text), c.expected) << c.text;
    }
}

TEST(Catalog, EverySheetListsTheSameEntriesInOrder) {
    constexpr std::array<std::string_view, 7> names{"brand", "power",  "bands", "modes",
                                                    "year",  "weight", "market"};
    for (const TechSheet& sheet : TECH_SHEETS) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(sheet.entries[i].name, names[i]) << sheet.key;
        }
    }
}

}  // namespace
}  // namespace quorvane
