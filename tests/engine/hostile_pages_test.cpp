// Whole searches against pages built to cost: floods of cookies and links, deep nesting,
// bogus charset labels. Each ends, with the platform's listings as a reader of the page
// expects and the well-behaved platform's listings exact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine_fixtures.h"
#include "engine/hostile_search.h"

namespace quorvane {
namespace {

using nlohmann::json;
using testing::ebay_ad_url;
using testing::ebay_page;
using testing::HostileCase;

// What the page gives: its one ad.
const std::string ONE_AD_STATUS = "1 annonce(s) directe(s)";

std::vector<std::string> paths_of_ads(int count) {
    std::vector<std::string> paths;
    for (int n = 0; n < count; ++n) {
        paths.push_back("/itm/" + std::to_string(n));
    }
    return paths;
}

std::vector<std::string> urls_of_ads(int count) {
    std::vector<std::string> urls;
    for (const std::string& path : paths_of_ads(count)) {
        urls.push_back(ebay_ad_url(path));
    }
    return urls;
}

json with_charset(const std::string& content_type, const std::string& head = "") {
    return testing::search_route({{"headers", {{"Content-Type", content_type}}},
                                  {"body", ebay_page(paths_of_ads(1), head)}});
}

// The ad, then 200,000 elements each inside the one before.
std::string deeply_nested_page() {
    std::string deep;
    for (int n = 0; n < 100'000; ++n) {
        deep += "<div><span>";
    }
    std::string html = ebay_page(paths_of_ads(1));
    html.insert(html.find("</body>"), deep);
    return html;
}

json cookie_flood() {
    json cookies = json::array();
    for (int n = 0; n < 3000; ++n) {
        cookies.push_back("flood" + std::to_string(n) + "=1; Path=/; Domain=ebay.it");
    }
    return testing::search_route({{"body", ebay_page(paths_of_ads(1))}, {"set_cookies", cookies}});
}

std::vector<HostileCase> hostile_pages() {
    const std::vector<std::string> one_ad = urls_of_ads(1);
    // The search plans 12 listings a platform for a zone.
    const int limit = 12;
    // The page declares UTF-8 in a <meta> too: a bogus label in the header counts as none, and
    // the declaration decides.
    const std::string utf8_meta = "<meta charset=\"utf-8\">";
    return {
        {"CharsetLabelWithPathSeparators",
         {with_charset("text/html; charset=../../../../etc/passwd", utf8_meta)},
         {},
         ONE_AD_STATUS,
         one_ad,
         {}},
        {"CharsetLabelOfAThousandCharacters",
         {with_charset("text/html; charset=" + std::string(1000, 'x'), utf8_meta)},
         {},
         ONE_AD_STATUS,
         one_ad,
         {}},
        {"CharsetLabelsListed",
         {with_charset("text/html; charset=\"utf-8, latin1\"", utf8_meta)},
         {},
         ONE_AD_STATUS,
         one_ad,
         {}},
        // Nothing names a known charset: the page reads as windows-1252, the UTF-8 euro signs
        // turn into other letters and no price is left, as in a browser.
        {"BogusLabelsOnly",
         {with_charset("text/html; charset=x-bogus", "<meta charset=\"x-bogus/../utf-8\">")},
         {},
         "0 annonce exploitable",
         {},
         {"eBay: index web impossible ("}},
        {"CookieFlood", {cookie_flood()}, {}, ONE_AD_STATUS, one_ad, {}},
        {"HundredThousandLinks",
         {testing::search_route({{"body", ebay_page(paths_of_ads(100'000))}})},
         {},
         std::to_string(limit) + " annonce(s) directe(s)",
         urls_of_ads(limit),
         {}},
        {"DeepNesting",
         {testing::search_route({{"body", deeply_nested_page()}})},
         {},
         ONE_AD_STATUS,
         one_ad,
         {}},
    };
}

class HostilePage : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePage, SearchEndsWithThePagesListings) {
    testing::expect_contained(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Engine, HostilePage, ::testing::ValuesIn(hostile_pages()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvane
