/*
 * Runs complete searches through SearchEngine against a FakeWeb and checks what comes out:
 * listings, status lines, error lines, links and the requests the fake hosts received. A search
 * plans platforms from its zone and platform arguments, tries each one's own search page and turns
 * to the web index when that page gives nothing. Price bounds, excluded words, removal of
 * duplicates and sorting then shape the merged listings. The snapshots describe the latest search,
 * while the request log of a FakeWeb and the cookies of an engine carry on from one search to the
 * next, which some tests rely on.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/engine_fixtures.h"
#include "services/engine/planning.h"

namespace quorvane {
namespace {

using testing::ad_item;
using ::testing::ElementsAre;
using testing::FakeWeb;
using testing::INDEX_HOST;
using ::testing::IsEmpty;
using testing::page;
using ::testing::Pair;
using testing::route;
using testing::scenario;
using ::testing::StartsWith;
using testing::urls_of;

constexpr const char* SUBITO = "www.subito.it";
constexpr const char* SUBITO_SEARCH = "/annunci-italia/vendita/usato/";
constexpr const char* EBAY_IT = "www.ebay.it";

// Keeps the order of the listings, so an ElementsAre on the result checks the sorting as well as
// the filtering.
std::vector<std::int64_t> prices_of(const std::vector<Listing>& listings) {
    std::vector<std::int64_t> prices;
    for (const Listing& listing : listings) {
        prices.push_back(listing.price);
    }
    return prices;
}

// Position i sets path and title, so {650, 420} gives FT-0 at 650 and FT-1 at 420. Putting the
// dearer ad first lets a test see that the engine sorts by price.
std::string subito_page(const std::vector<int>& prices) {
    std::string items;
    for (std::size_t i = 0; i < prices.size(); ++i) {
        items += ad_item("/audio/yaesu-" + std::to_string(i) + ".htm",
                         "Yaesu FT-" + std::to_string(i) + " usato", prices[i]);
    }
    return page("<ul>" + items + "</ul>");
}

TEST(Search, DirectListingsAndFallbackWithTheirStatusesLinksAndErrors) {
    // Zone Italie plans Subito and eBay. Subito's page gives two ads; eBay's page fails, and
    // its fallback finds one ad.
    const std::string ebay_ad = "https://www.ebay.it/itm/42";
    FakeWeb web(scenario({
        route(SUBITO, SUBITO_SEARCH, subito_page({650, 420})),
        {{"host", EBAY_IT}, {"path", "/sch/i.html"}, {"status", 500}, {"body", "oops"}},
        route(INDEX_HOST, "/html/", testing::index_page({ebay_ad})),
        route(EBAY_IT, "/itm/42", page("<h1>Yaesu FT-991A</h1><p>900 €</p>")),
    }));
    SearchEngine engine(testing::engine_settings(web));
    const auto results = engine.search("yaesu", "Toutes", "Italie");

    EXPECT_THAT(prices_of(results), ElementsAre(420, 650, 900));  // Subito, then eBay
    EXPECT_EQ(results[2].url, ebay_ad);
    EXPECT_EQ(results[2].country, "Italie");
    EXPECT_EQ(engine.results_snapshot(), results);

    const auto statuses = engine.status_snapshot();
    // Compared as a set because the two platforms are separate tasks, and the test should not
    // depend on which is recorded first.
    const std::set<std::pair<std::string, std::string>> status_set(statuses.begin(),
                                                                   statuses.end());
    EXPECT_EQ(status_set,
              (std::set<std::pair<std::string, std::string>>{{"Subito", "2 annonce(s) directe(s)"},
                                                             {"eBay", "1 annonce(s) via index"}}));
    const auto errors = engine.errors_snapshot();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], StartsWith("eBay: accès direct impossible ("));
    // The HTTP status has to survive into the error line, since that is where a reader learns why
    // the direct page failed.
    EXPECT_NE(errors[0].find("500"), std::string::npos) << errors[0];

    auto links = engine.links_snapshot();
    // Sorted by bytes to fix the order: the capital S of Subito comes before the small e of eBay,
    // and "eBay" comes before the longer "eBay index".
    std::sort(links.begin(), links.end());
    EXPECT_THAT(
        links,
        ElementsAre(Pair("Subito", SearchEngine::_search_url("Subito", "yaesu", "Italie")),
                    Pair("eBay", SearchEngine::_search_url("eBay", "yaesu", "Italie")),
                    Pair("eBay index", web_index_url(web_index_query("eBay", "yaesu", "Italie")))));
}

// With an empty scenario no host has an answer, so the direct page and then the index both fail.
// The links of both attempts are still recorded, so a user can open by hand what the engine could
// not read.
TEST(Search, BothStrategiesFailingGiveTwoLinesDirectFirst) {
    FakeWeb web(scenario(nlohmann::json::array()));
    SearchEngine engine(testing::engine_settings(web));
    EXPECT_THAT(engine.search("yaesu", "Toutes", "Monde", "Subito"), IsEmpty());
    EXPECT_THAT(engine.status_snapshot(), ElementsAre(Pair("Subito", "0 annonce exploitable")));
    EXPECT_THAT(engine.errors_snapshot(),
                ElementsAre(StartsWith("Subito: accès direct impossible ("),
                            StartsWith("Subito: index web impossible (")));
    EXPECT_THAT(engine.links_snapshot(),
                ElementsAre(Pair("Subito", SearchEngine::_search_url("Subito", "yaesu", "Monde")),
                            Pair("Subito index", ::testing::_)));
}

TEST(Search, SkippedPlatformsAreLeftOutAndPageStatusesAreKept) {
    // Zone Italie plans Subito and eBay; eBay is skipped, Subito answers 429 and gives nothing.
    FakeWeb web(scenario({{{"host", SUBITO}, {"status", 429}, {"body", "slow down"}}}));
    SearchEngine engine(testing::engine_settings(web));
    SearchRequest request;
    request.query = "yaesu";
    request.zone = "Italie";
    // The second argument names platforms to leave out of the plan. The last check below shows
    // that eBay is dropped before any request goes out, not filtered from the results.
    EXPECT_THAT(engine.search(request, {"eBay"}), IsEmpty());
    EXPECT_THAT(engine.status_snapshot(), ElementsAre(Pair("Subito", "0 annonce exploitable")));
    // The number is kept even though the page gave no listing, so a caller can tell a 429 from a
    // page that simply had no ads.
    EXPECT_THAT(engine.page_statuses_snapshot(), ElementsAre(Pair("Subito", 429)));
    EXPECT_THAT(testing::requests_to(web, EBAY_IT), IsEmpty());
}

// A search without arguments plans eleven platforms, more than the eight tasks that start at once.
// The remaining three are checked as a set, so their order among themselves does not matter.
TEST(Search, AllPlatformsStartEightTasksFirst) {
    FakeWeb web(scenario(nlohmann::json::array()));
    SearchEngine engine(testing::engine_settings(web));
    engine.search();
    const auto statuses = engine.status_snapshot();
    ASSERT_EQ(statuses.size(), 11u);
    std::set<std::string> first_eight;
    std::set<std::string> last_three;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        (i < 8 ? first_eight : last_three).insert(statuses[i].first);
        EXPECT_EQ(statuses[i].second, "0 annonce exploitable");
    }
    EXPECT_EQ(last_three, (std::set<std::string>{"Ricardo", "QTH", "HamAds"}));
    // Nothing is routed, so each of the 11 platforms leaves one line for its direct page and one
    // for the index: 11 times 2 is 22.
    EXPECT_EQ(engine.errors_snapshot().size(), 22u);
}

TEST(Search, PriceBoundsAreInclusive) {
    FakeWeb web(scenario({route(SUBITO, SUBITO_SEARCH, subito_page({99, 100, 500, 501}))}));
    SearchEngine engine(testing::engine_settings(web));
    // The upper bound comes before the lower one in the argument list: 500, 100 means from 100 to
    // 500. Both ends are kept, while 99 and 501 fall out.
    EXPECT_THAT(prices_of(engine.search("yaesu", "Toutes", "Monde", "Subito", "Tous", 500, 100)),
                ElementsAre(100, 500));
    // The status counts what the platform returned, before the bounds.
    EXPECT_THAT(engine.status_snapshot(), ElementsAre(Pair("Subito", "4 annonce(s) directe(s)")));
    // Swapped bounds ask for at least 500 and at most 100, which no price meets; the engine does
    // not reorder them.
    EXPECT_THAT(engine.search("yaesu", "Toutes", "Monde", "Subito", "Tous", 100, 500), IsEmpty());
    // Zero is a real upper bound and not a way of saying "no limit", so all four ads are left out.
    EXPECT_THAT(engine.search("yaesu", "Toutes", "Monde", "Subito", "Tous", 0), IsEmpty());
}

TEST(Search, ExcludedWordsLeaveOutAdsWhoseNormalisedTitleHoldsThem) {
    // Titles "Yaesu FT-0 usato" to "Yaesu FT-2 usato".
    FakeWeb web(scenario({route(SUBITO, SUBITO_SEARCH, subito_page({100, 200, 300}))}));
    SearchEngine engine(testing::engine_settings(web));
    SearchRequest request;
    request.query = "yaesu";
    request.platform = "Subito";
    // The first entry becomes "ft-1" and removes the ad at 200. If the blank entries were compared
    // too, each title would hold an empty string and nothing would remain.
    request.exclude = {"  FT-1 ", "", "   "};  // compared after normalisation; blanks ignored
    EXPECT_THAT(prices_of(engine.search(request)), ElementsAre(100, 300));
    request.exclude = {"USATO"};
    EXPECT_THAT(engine.search(request), IsEmpty());
    // The title has to hold the excluded word, not the reverse: "ft-1" is a part of "ft-12", yet
    // the FT-1 ad stays.
    request.exclude = {"ft-12"};
    EXPECT_THAT(prices_of(engine.search(request)), ElementsAre(100, 200, 300));
}

// Four ads share the price 300, so their titles decide. Two of those titles differ in case alone
// and tie completely, which needs a stable sort to keep /a/1.htm ahead of /a/4.htm. The platform
// outranks the price: the eBay ad comes last although it is the cheapest at 50.
TEST(Search, SortsByPlatformPriceAndLowerCaseTitle) {
    const std::string subito = page(
        "<ul>" + ad_item("/a/3.htm", "yaesu zeta", 300) + ad_item("/a/2.htm", "Yaesu beta", 300) +
        ad_item("/a/1.htm", "YAESU ALPHA", 300) + ad_item("/a/4.htm", "Yaesu alpha", 300) +
        ad_item("/a/5.htm", "Yaesu cheap", 100) + "</ul>");
    const std::string ebay = page("<ul>" + ad_item("/itm/1", "Yaesu eBay", 50) + "</ul>");
    FakeWeb web(
        scenario({route(SUBITO, SUBITO_SEARCH, subito), route(EBAY_IT, "/sch/i.html", ebay)}));
    SearchEngine engine(testing::engine_settings(web));
    const auto results = engine.search("yaesu", "Toutes", "Italie");
    std::vector<std::string> titles;
    for (const Listing& listing : results) {
        titles.push_back(listing.title);
    }
    // eBay's lower-case initial sorts after every other label; equal keys keep page order.
    EXPECT_THAT(titles, ElementsAre("Yaesu cheap", "YAESU ALPHA", "Yaesu alpha", "Yaesu beta",
                                    "yaesu zeta", "Yaesu eBay"));

    // Without an argument the counts are taken over the results of the last search, here five
    // Subito ads and one from eBay.
    const Stats stats = engine.stats();
    EXPECT_THAT(stats, ElementsAre(Pair("annonces", 6), Pair("marques", 1), Pair("types", 1),
                                   Pair("pays", 1), Pair("plateformes", 2)));
}

// The two links differ only in their query, which the key for duplicates ignores, so they count as
// one ad. The prices 200 and 700 let the second search separate the copies by a bound.
TEST(Search, SameAdFromTwoPlatformsKeepsTheCopyOfTheTaskThatEndedFirst) {
    // A host that both platforms' rules accept, on a path that both take for an ad.
    const std::string shared = "https://www.subito.it.ebay.it/itm/7.htm";
    const std::string subito = page(ad_item(shared, "Yaesu FT-7 Subito", 200));
    const std::string ebay = page(ad_item(shared + "?from=ebay", "Yaesu FT-7 eBay", 700));
    nlohmann::json slow_ebay = route(EBAY_IT, "/sch/i.html", ebay);
    // The delay makes the Subito task end first, so the winner does not depend on thread timing.
    slow_ebay["delay"] = 1;
    FakeWeb web(scenario({route(SUBITO, SUBITO_SEARCH, subito), slow_ebay}));
    SearchEngine engine(testing::engine_settings(web));

    EXPECT_THAT(urls_of(engine.search("yaesu", "Toutes", "Italie")), ElementsAre(shared));
    // Out of bounds, the first copy does not take the key: the other one enters.
    EXPECT_THAT(
        urls_of(engine.search("yaesu", "Toutes", "Italie", "Toutes", "Tous", std::nullopt, 500)),
        ElementsAre(shared + "?from=ebay"));
}

// Neither platform's own page is routed, so both searches fall back to the index host. The engine
// keeps its cookies between searches, and the second request returns the name and value without
// the Path attribute.
TEST(Search, CookiesSetDuringOnePlatformAreSentForAnother) {
    nlohmann::json index = route(INDEX_HOST, "/html/", testing::index_page({}));
    index["set_cookies"] = {"kl=it-it; Path=/"};
    FakeWeb web(scenario({index}));
    SearchEngine engine(testing::engine_settings(web));
    engine.search("yaesu", "Toutes", "Monde", "Subito");
    engine.search("yaesu", "Toutes", "Monde", "HamAds");
    const auto requests = testing::requests_to(web, INDEX_HOST);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0]["cookie"].is_null());
    EXPECT_EQ(requests[1]["cookie"], "kl=it-it");
}

TEST(Search, RedirectedSearchPageResolvesLinksAgainstTheUrlAskedFor) {
    nlohmann::json moved = {{"host", SUBITO},
                            {"path", SUBITO_SEARCH},
                            {"redirect", "https://www.subito.it/elsewhere/list/page"}};
    // The link is relative, so its base shows in the result. Against the redirect's target it
    // would become /elsewhere/list/yaesu-1.htm; the expected URL keeps the directory of the search
    // page first asked for.
    const std::string listing_page = page(ad_item("yaesu-1.htm", "Yaesu FT-1 usato", 300));
    FakeWeb web(scenario({moved, route(SUBITO, "/elsewhere/list/page", listing_page)}));
    SearchEngine engine(testing::engine_settings(web));
    EXPECT_THAT(urls_of(engine.search("yaesu", "Toutes", "Monde", "Subito")),
                ElementsAre("https://www.subito.it/annunci-italia/vendita/usato/yaesu-1.htm"));
}

TEST(Search, UntrustedCertificateIsRefused) {
    nlohmann::json untrusted = scenario({route(SUBITO, SUBITO_SEARCH, subito_page({300}))});
    // The page itself is routed and holds an ad, so the certificate is the one thing that can stop
    // the direct fetch. The connection ends before any HTTP request, which is why the host's log
    // stays empty.
    untrusted["untrusted_hosts"] = {SUBITO};
    FakeWeb web(untrusted);
    SearchEngine engine(testing::engine_settings(web));
    EXPECT_THAT(engine.search("yaesu", "Toutes", "Monde", "Subito"), IsEmpty());
    EXPECT_THAT(engine.errors_snapshot(),
                ElementsAre(StartsWith("Subito: accès direct impossible ("),
                            StartsWith("Subito: index web impossible (")));
    EXPECT_THAT(testing::requests_to(web, SUBITO), IsEmpty());
}

TEST(Search, IdleTimeOutAndOverallDeadlineEndTheRequest) {
    const std::string body = subito_page({300});
    nlohmann::json stalled = route(SUBITO, SUBITO_SEARCH, body);
    stalled["stall"] = true;
    // A byte every 0.3 s never trips the idle time-out, only the deadline.
    nlohmann::json dripping = route(SUBITO, SUBITO_SEARCH, body);
    dripping["drip"] = {{"bytes", 1}, {"interval", 0.3}};
    for (const nlohmann::json& slow : {stalled, dripping}) {
        FakeWeb web(scenario({slow}));
        EngineSettings settings = testing::engine_settings(web);
        // One byte each 300 ms stays well inside an idle limit of 1000 ms, but only about eight
        // bytes pass in 2500 ms, far fewer than the page has. The stalled page sends nothing more
        // and meets the idle limit first.
        settings.page_timeouts = {std::chrono::milliseconds(1000), std::chrono::milliseconds(2500)};
        SearchEngine engine(settings);
        EXPECT_THAT(engine.search("yaesu", "Toutes", "Monde", "Subito"), IsEmpty());
        EXPECT_THAT(engine.errors_snapshot(),
                    ElementsAre(StartsWith("Subito: accès direct impossible ("),
                                StartsWith("Subito: index web impossible (")))
            << slow.dump();
    }
}

TEST(Search, LimitsFollowThePlatformArgument) {
    // Forty candidates, none of which gives a listing: the window is limit times 2.
    std::vector<std::string> targets;
    for (int n = 0; n < 40; ++n) {
        targets.push_back("https://www.subito.it/a/" + std::to_string(n) + ".htm");
    }
    FakeWeb web(scenario({route(INDEX_HOST, "/html/", testing::index_page(targets))}));
    SearchEngine engine(testing::engine_settings(web));
    // Counts only the /a/ paths, because the platform's own search page is asked from the same
    // host. The log is never cleared, so the second check adds to the first total.
    const auto ad_requests = [&] {
        std::size_t count = 0;
        for (const auto& request : testing::requests_to(web, SUBITO)) {
            count += request["path"].get<std::string>().starts_with("/a/") ? 1 : 0;
        }
        return count;
    };
    // The fallback gets half of 35 rounded down, 17, and so a window of 34. Having forty
    // candidates makes sure that the window, and not the end of the list, stops the fetching.
    engine.search("yaesu", "Toutes", "Italie", "Subito");  // limit 35, fallback 17
    EXPECT_EQ(ad_requests(), 34u);
    engine.search("yaesu", "Toutes", "Italie");  // limit 12, fallback 6
    EXPECT_EQ(ad_requests(), 34u + 12u);
}

TEST(Stats, CountsDistinctValues) {
    SearchEngine engine;
    // An empty list still gives all five counters, each at zero and in the usual order.
    EXPECT_THAT(engine.stats({}),
                ElementsAre(Pair("annonces", 0), Pair("marques", 0), Pair("types", 0),
                            Pair("pays", 0), Pair("plateformes", 0)));
    const auto make = [](const char* brand, const char* country, const char* type) {
        Listing listing;
        listing.brand = brand;
        listing.country = country;
        listing.type = type;
        listing.platform = "eBay";
        return listing;
    };
    // The placeholder "Non détecté" does not count as a brand, which leaves Icom and Yaesu. "Non
    // précisé" does count as a country beside International, while empty strings are left out of
    // both the types and the countries.
    const std::vector<Listing> listings{make("Icom", "International", "Micro"),
                                        make("Icom", "Non précisé", ""),
                                        make("Non détecté", "", "Micro"), make("Yaesu", "", "")};
    EXPECT_THAT(engine.stats(listings),
                ElementsAre(Pair("annonces", 4), Pair("marques", 2), Pair("types", 1),
                            Pair("pays", 2), Pair("plateformes", 1)));
}

}  // namespace
}  // namespace quorvane
