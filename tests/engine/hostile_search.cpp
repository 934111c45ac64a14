#include "engine/hostile_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "engine/engine_fixtures.h"

namespace quorvane::testing {

namespace {

constexpr const char* SUBITO = "www.subito.it";
// Compared as a vector, so the paths and their order must match the ads in subito_page.
const std::vector<std::string> SUBITO_URLS = {
    "https://www.subito.it/audio/yaesu-ft-1.htm",
    "https://www.subito.it/audio/yaesu-ft-2.htm",
};

std::string subito_page() {
    return page("<ul>" + ad_item("/audio/yaesu-ft-1.htm", "Yaesu FT-1 usato", 300) +
                ad_item("/audio/yaesu-ft-2.htm", "Yaesu FT-2 usato", 400) + "</ul>");
}

}  // namespace

void PrintTo(const HostileCase& hostile, std::ostream* out) {
    *out << hostile.name;
}

// Host and path are set last, so they replace any that the answer already carries.
nlohmann::json search_route(nlohmann::json answer) {
    answer["host"] = HOSTILE_HOST;
    answer["path"] = HOSTILE_SEARCH_PATH;
    return answer;
}

std::string ebay_ad_url(const std::string& path) {
    return std::string("https://") + HOSTILE_HOST + path;
}

// The position in ad_paths gives title and price: the second path becomes "Yaesu FT-1 usato" at
// 501.
std::string ebay_page(const std::vector<std::string>& ad_paths, const std::string& head) {
    std::string items;
    for (std::size_t i = 0; i < ad_paths.size(); ++i) {
        items += ad_item(ad_paths[i], "Yaesu FT-" + std::to_string(i) + " usato",
                         500 + static_cast<int>(i));
    }
    return page("<ul>" + items + "</ul>", head);
}

void expect_contained(const HostileCase& hostile) {
    nlohmann::json routes = {route(SUBITO, "/annunci-italia/vendita/usato/", subito_page())};
    for (const auto& ebay_route : hostile.ebay_routes) {
        routes.push_back(ebay_route);
    }
    nlohmann::json web_scenario = scenario(routes);
    // A case that writes {} for its keys holds null, not an empty object, and update throws on
    // null. update replaces whole top-level keys, so a case that set "routes" would drop the
    // Subito route too.
    if (!hostile.scenario_keys.is_null()) {
        web_scenario.update(hostile.scenario_keys);
    }
    FakeWeb web(web_scenario);
    EngineSettings settings = engine_settings(web);
    // Idle time first, then the deadline for the whole request.
    settings.page_timeouts = {std::chrono::milliseconds(1500), std::chrono::seconds(4)};
    settings.ad_timeouts = settings.page_timeouts;
    SearchEngine engine(settings);

    const std::vector<Listing> results = engine.search("yaesu", "Toutes", "Italie");

    std::map<std::string, std::vector<std::string>> urls_by_platform;
    for (const Listing& listing : results) {
        urls_by_platform[listing.platform].push_back(listing.url);
    }
    EXPECT_EQ(urls_by_platform["Subito"], SUBITO_URLS);
    // operator[] gives an empty vector for a platform without listings, which is what most cases
    // expect.
    EXPECT_EQ(urls_by_platform["eBay"], hostile.ebay_urls);
    const std::map<std::string, std::string> statuses = [&] {
        const StatusEntries entries = engine.status_snapshot();
        // Counted before the map is built, because the map would merge two entries of one
        // platform.
        EXPECT_EQ(entries.size(), 2u);
        return std::map<std::string, std::string>(entries.begin(), entries.end());
    }();
    EXPECT_EQ(statuses, (std::map<std::string, std::string>{{"Subito", "2 annonce(s) directe(s)"},
                                                            {"eBay", hostile.ebay_status}}));
    const std::vector<std::string> errors = engine.errors_snapshot();
    // Stops here on a mismatch, so that the loop below cannot index past the end of ebay_errors.
    ASSERT_EQ(errors.size(), hostile.ebay_errors.size()) << ::testing::PrintToString(errors);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_THAT(errors[i], ::testing::StartsWith(hostile.ebay_errors[i]));
    }
}

}  // namespace quorvane::testing
