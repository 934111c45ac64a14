/*
 * Calls the web index strategy directly, without the platform's own page, to pin down how an index
 * page becomes listings. The engine sends one query, keeps the result links that belong to the
 * platform, fetches those ad pages in order and reads a title and a price from each. The last
 * number in each request is the limit: twice that many candidates are considered, and fetching
 * stops once enough listings are found. Failure of the results page leaves an error line, whereas
 * an ad page that fails is passed over in silence.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine_fixtures.h"
#include "services/engine/planning.h"
#include "support/real_pages.h"

namespace quorvane {
namespace {

using ::testing::ElementsAre;
using testing::FakeWeb;
using testing::INDEX_HOST;
using ::testing::IsEmpty;
using testing::page;
using ::testing::Pair;
using testing::route;
using ::testing::StartsWith;

constexpr const char* AD_HOST = "www.subito.it";

std::string ad_url(int n) {
    return "https://www.subito.it/audio-video/yaesu-ft-" + std::to_string(n) + ".htm";
}

// Has to stay in step with ad_url: the index page links to the URL and the fake host is routed by
// this path, so a mismatch would turn each ad into a 404.
std::string ad_path(int n) {
    return "/audio-video/yaesu-ft-" + std::to_string(n) + ".htm";
}

// The price is 100 + n, so ad 1 costs 101 and a price identifies its ad. The heading and the title
// element differ on purpose, which shows where a listing's title was taken from.
std::string priced_ad(int n) {
    return page("<h1>Yaesu FT-" + std::to_string(n) + "</h1><p>Prezzo " + std::to_string(100 + n) +
                    " €</p>",
                "<title>Annuncio " + std::to_string(n) + "</title>");
}

// Keeps order and repeats, so a comparison also proves that no ad was fetched twice. The path
// excludes the query: an ad asked for with ?utm=x appears here as its plain path.
std::vector<std::string> fetched_ad_paths(const FakeWeb& web) {
    std::vector<std::string> paths;
    for (const auto& request : testing::requests_to(web, AD_HOST)) {
        paths.push_back(request["path"]);
    }
    return paths;
}

TEST(WebIndex, SendsTheQueryAndRecordsTheLink) {
    FakeWeb web(testing::scenario({route(INDEX_HOST, "/html/", testing::index_page({ad_url(1)})),
                                   route(AD_HOST, ad_path(1), priced_ad(1))}));
    SearchEngine engine(testing::engine_settings(web));
    const auto listings = engine._fetch_platform_via_web_index(
        {"Subito", "yaesu ft-710", "Monde", "Toutes", "Tous", 6});

    const auto requests = testing::requests_to(web, INDEX_HOST, "/html/");
    ASSERT_EQ(requests.size(), 1u);
    // The query is form-encoded: spaces become plus signs, the double space is kept as two of
    // them, and the euro sign goes out as its three UTF-8 bytes.
    EXPECT_EQ(requests[0]["query"], "q=yaesu+ft-710++prix+%E2%82%AC+%28site%3Asubito.it%29");
    EXPECT_THAT(
        engine.links_snapshot(),
        ElementsAre(Pair("Subito index", web_index_url("yaesu ft-710  prix € (site:subito.it)"))));
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].url, ad_url(1));
    EXPECT_EQ(listings[0].price, 101);
    EXPECT_EQ(listings[0].title, "Annuncio 1");
    EXPECT_THAT(engine.errors_snapshot(), IsEmpty());
}

TEST(WebIndex, CandidateWindowCountsDuplicatesAndSkipsFailedPagesOnce) {
    // Limit 3: the first six candidates only. Ad 2 appears twice, ad 1 answers 404 and comes
    // back again; ads 7 and 8 lie beyond the window.
    const std::vector<std::string> targets{ad_url(1), ad_url(2), "https://www.ebay.fr/itm/9",
                                           ad_url(2), ad_url(1), ad_url(3) + "?utm=x",
                                           ad_url(4), ad_url(7), ad_url(8)};
    nlohmann::json routes = {route(INDEX_HOST, "/html/", testing::index_page(targets))};
    for (int n : {2, 3, 4, 7, 8}) {
        routes.push_back(route(AD_HOST, ad_path(n), priced_ad(n)));
    }
    FakeWeb web(testing::scenario(routes));
    SearchEngine engine(testing::engine_settings(web));
    const auto listings =
        engine._fetch_platform_via_web_index({"Subito", "yaesu", "", "Toutes", "Tous", 3});

    // Ad 1 is asked for once although it failed and came back: a URL is marked as seen when it is
    // tried, not when it succeeds.
    EXPECT_THAT(fetched_ad_paths(web), ElementsAre(ad_path(1), ad_path(2), ad_path(3), ad_path(4)));
    ASSERT_EQ(listings.size(), 3u);
    EXPECT_EQ(listings[0].url, ad_url(2));
    // The listing keeps the link as the index gave it, query included.
    EXPECT_EQ(listings[1].url, ad_url(3) + "?utm=x");
    EXPECT_EQ(listings[2].url, ad_url(4));
    EXPECT_THAT(engine.errors_snapshot(), IsEmpty());
}

// All ten ads are good, and a limit of 2 gives a window of 4. Two requests instead of four show
// that the loop ends at the limit and does not fetch the rest of the window first.
TEST(WebIndex, StopsFetchingOnceTheLimitIsReached) {
    std::vector<std::string> targets;
    nlohmann::json routes = nlohmann::json::array();
    for (int n = 1; n <= 10; ++n) {
        targets.push_back(ad_url(n));
        routes.push_back(route(AD_HOST, ad_path(n), priced_ad(n)));
    }
    routes.push_back(route(INDEX_HOST, "/html/", testing::index_page(targets)));
    FakeWeb web(testing::scenario(routes));
    SearchEngine engine(testing::engine_settings(web));
    EXPECT_EQ(
        engine._fetch_platform_via_web_index({"Subito", "yaesu", "", "Toutes", "Tous", 2}).size(),
        2u);
    EXPECT_EQ(fetched_ad_paths(web).size(), 2u);
}

TEST(WebIndex, TitleComesFromMetaThenTitleElementThenBlock) {
    // The price in the block makes each case give a listing, so that its title can be checked.
    const std::string block = "<p>Yaesu FT-817ND portatile 450 €</p>";
    const struct {
        std::string head;
        std::string title;
    } cases[] = {
        {"<title>Annonce 123</title><meta property='og:title' content='Yaesu FT-817ND'>",
         "Yaesu FT-817ND"},
        {"<title>Annonce 123</title><meta property='og:title' content=''>"
         "<meta name='title' content='Meta name'>",
         "Annonce 123"},
        {"<title>Annonce 123</title><meta name='title' content='Meta name'>", "Meta name"},
        {"<title>\n  Annonce   123 \n</title>", "Annonce   123"},
        {"", "Yaesu FT-817ND portatile 450 €"},
    };
    for (const auto& c : cases) {
        FakeWeb web(
            testing::scenario({route(INDEX_HOST, "/html/", testing::index_page({ad_url(5)})),
                               route(AD_HOST, ad_path(5), page(block, c.head))}));
        SearchEngine engine(testing::engine_settings(web));
        const auto listings =
            engine._fetch_platform_via_web_index({"Subito", "yaesu", "", "Toutes", "Tous", 6});
        ASSERT_EQ(listings.size(), 1u) << c.head;
        EXPECT_EQ(listings[0].title, c.title) << c.head;
    }
}

TEST(WebIndex, PriceBeyondTheFirst5000CharactersIsNotSeen) {
    const std::string filler(5000, 'x');
    // "Yaesu " adds 6 characters to the filler. With 5000 the price starts past 5006 and is out of
    // reach; with 4980 it starts near 4986 and still fits. An ad without a visible price gives no
    // listing, so only the second one is left.
    const auto with_price_after = [&](std::size_t fill) {
        return page("<p>Yaesu " + filler.substr(0, fill) + "</p><p>450 €</p>");
    };
    FakeWeb web(
        testing::scenario({route(INDEX_HOST, "/html/", testing::index_page({ad_url(1), ad_url(2)})),
                           route(AD_HOST, ad_path(1), with_price_after(5000)),
                           route(AD_HOST, ad_path(2), with_price_after(4980))}));
    SearchEngine engine(testing::engine_settings(web));
    const auto listings =
        engine._fetch_platform_via_web_index({"Subito", "yaesu", "", "Toutes", "Tous", 6});
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].url, ad_url(2));
}

TEST(WebIndex, RealEbayItemPage) {
    QUORVANE_REQUIRE_REAL_PAGES();
    const std::string item = "https://www.ebay.de/itm/K2-Vento-Lufterfrischer/272055194787";
    nlohmann::json ad = {{"host", "www.ebay.de"},
                         {"path", "/itm/K2-Vento-Lufterfrischer/272055194787"},
                         {"body_file", "ebay_ad_1.html"}};
    // The ad's body comes from a saved page, named by body_file and looked up in the directory
    // given as the second argument.
    FakeWeb web(testing::scenario({route(INDEX_HOST, "/html/", testing::index_page({item})), ad}),
                testing::real_pages_dir().string());
    SearchEngine engine(testing::engine_settings(web));
    const auto listings =
        engine._fetch_platform_via_web_index({"eBay", "Lufterfrischer", "", "Toutes", "Tous", 6});
    ASSERT_EQ(listings.size(), 1u);
    EXPECT_EQ(listings[0].title,
              "K2 Vento Lufterfrischer Duftbaum Autoduft Autoparfüm Duftflakon 8ml 8 Duftarten  | "
              "eBay");  // og:title, unchanged
    // The item's own "EUR 1,75" has a single digit before the comma, so it is no price; the
    // leftmost price in the first 5000 characters is the postage of another offer on the page.
    EXPECT_EQ(listings[0].price, 14);
    EXPECT_EQ(listings[0].country, "International");
}

TEST(WebIndex, FailedResultsPageIsOneErrorLine) {
    const struct {
        nlohmann::json route;
        const char* starts;
    } cases[] = {
        {{{"host", INDEX_HOST}, {"status", 503}, {"body", "busy"}},
         "Subito: index web impossible ("},
        // The service's answer to a client it rate-limits: a page without results.
        {{{"host", INDEX_HOST}, {"status", 202}, {"body", testing::index_page({ad_url(1)})}},
         "Subito: index web impossible (HTTP 202"},
    };
    for (const auto& c : cases) {
        FakeWeb web(testing::scenario({c.route, route(AD_HOST, ad_path(1), priced_ad(1))}));
        SearchEngine engine(testing::engine_settings(web));
        EXPECT_THAT(
            engine._fetch_platform_via_web_index({"Subito", "yaesu", "", "Toutes", "Tous", 6}),
            IsEmpty());
        EXPECT_THAT(engine.errors_snapshot(), ElementsAre(StartsWith(c.starts)));
        EXPECT_THAT(fetched_ad_paths(web), IsEmpty());
    }
}

TEST(WebIndex, PlatformWithoutDomainsSendsNothing) {
    FakeWeb web(testing::scenario(nlohmann::json::array()));
    SearchEngine engine(testing::engine_settings(web));
    // Goes through _fetch_platform, so both strategies get their chance. With no domain to search
    // there is no link, no request and no error, yet the platform still receives a status line and
    // does not vanish from the summary.
    EXPECT_THAT(engine._fetch_platform({"Craigslist", "yaesu", "", "Toutes", "Tous", 12}),
                IsEmpty());
    EXPECT_THAT(engine.status_snapshot(), ElementsAre(Pair("Craigslist", "0 annonce exploitable")));
    EXPECT_THAT(engine.links_snapshot(), IsEmpty());
    EXPECT_THAT(engine.errors_snapshot(), IsEmpty());
    EXPECT_THAT(web.requests(), IsEmpty());
}

}  // namespace
}  // namespace quorvane
