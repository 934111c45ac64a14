/*
 * Checks that each row of the platform table is complete and consistent, and that rows are found
 * by their exact label. The first test walks the rows and looks at labels, zones, domains, URL
 * templates and ad fragments; the second ties the table to the catalogue's list of platforms.
 */
#include "data/platforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "data/catalog.h"

namespace quorvane {
namespace {

bool is_zone(std::string_view zone) {
    return std::find(ZONES.begin(), ZONES.end(), zone) != ZONES.end();
}

// Looks at ASCII letters only; an accented capital would pass.
bool is_lower_case(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// A new row must give everything planning and the direct-link rules read from it.
TEST(PlatformTable, EveryRowIsComplete) {
    std::set<std::string_view> labels;
    for (const Platform& row : PLATFORM_TABLE) {
        SCOPED_TRACE(std::string(row.label));
        // insert() reports false for a label already in the set, so two rows with the same label
        // fail here.
        EXPECT_TRUE(labels.insert(row.label).second);
        EXPECT_TRUE(row.home_country == INTERNATIONAL || is_zone(row.home_country));
        for (std::string_view zone : used_entries(row.also_serves)) {
            EXPECT_TRUE(is_zone(zone)) << zone;
        }
        EXPECT_FALSE(used_entries(row.domains).empty());
        for (std::string_view domain : used_entries(row.domains)) {
            EXPECT_TRUE(is_lower_case(domain)) << domain;
        }
        EXPECT_TRUE(row.search_url.starts_with("https://")) << row.search_url;
        EXPECT_NE(row.search_url.find("{q}"), std::string_view::npos);
        for (const ZoneSearchUrl& entry : row.zone_search_urls) {
            // An empty zone marks an unused slot, which has no URL to check.
            if (!entry.zone.empty()) {
                EXPECT_TRUE(is_zone(entry.zone)) << entry.zone;
                EXPECT_NE(entry.url.find("{q}"), std::string_view::npos) << entry.url;
            }
        }
        EXPECT_FALSE(used_entries(row.ad_url_fragments).empty());
        for (std::string_view fragment : used_entries(row.ad_url_fragments)) {
            EXPECT_TRUE(is_lower_case(fragment)) << fragment;
        }
    }
}

TEST(PlatformTable, LabelsAreTheCatalogueListAndUnknownLabelsHaveNoRow) {
    // Stops the test on different sizes, since the loop uses one index for both tables.
    ASSERT_EQ(PLATFORMS.size(), PLATFORM_TABLE.size());
    for (std::size_t i = 0; i < PLATFORMS.size(); ++i) {
        // Compares addresses, so entry i of the list must lead to row i itself, not to an equal
        // one; both tables must therefore keep the same order.
        EXPECT_EQ(find_platform(PLATFORMS[i]), &PLATFORM_TABLE[i]);
    }
    EXPECT_EQ(find_platform("Craigslist"), nullptr);
    EXPECT_EQ(find_platform(""), nullptr);
    EXPECT_EQ(find_platform("ebay"), nullptr);  // exact label only
}

}  // namespace
}  // namespace quorvane
