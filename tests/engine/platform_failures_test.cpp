/*
 * Drives a whole SearchEngine against a FakeWeb and checks that its views of one platform agree:
 * the structured report, the status line, the page status and the two failure predicates. Each row
 * of the table pairs a web scenario with the outcomes expected from the platform's own page and
 * from the web index. The small builders above the test make the canned answers and the expected
 * outcomes, so a row reads as cause and effect. The rows differ in which source is tried and how
 * it ends, because a platform counts as failed here when neither source answered, not when it
 * merely yields no ads.
 */
#include "services/engine/platform_failures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine_fixtures.h"

namespace quorvane {
namespace {

using ::testing::ElementsAre;
using testing::FakeWeb;
using testing::INDEX_HOST;
using testing::page;
using ::testing::Pair;
using testing::route;

constexpr const char* SUBITO = "www.subito.it";
constexpr const char* SUBITO_SEARCH = "/annunci-italia/vendita/usato/";
// Its host and path have to match the route in the index row, since the engine fetches this link
// after reading it from the index page.
constexpr const char* SUBITO_AD = "https://www.subito.it/audio/yaesu-1.htm";

// Without a path the entry stands for the host at large, so it also answers the search page, whose
// path the caller never names.
nlohmann::json answer(const std::string& host, long status) {
    return {{"host", host}, {"status", status}, {"body", "non"}};
}

// The index goes into path, title and price, so the ads stay distinct: a count of 2 gives yaesu-0
// at 400 and yaesu-1 at 401.
std::string subito_page_with_ads(int count) {
    std::string items;
    for (int i = 0; i < count; ++i) {
        items += testing::ad_item("/audio/yaesu-" + std::to_string(i) + ".htm",
                                  "Yaesu FT-" + std::to_string(i) + " usato", 400 + i);
    }
    return page("<ul>" + items + "</ul>");
}

// Says that a page arrived, not that it held ads: the row with an empty page and an empty index
// expects this for both sources.
SourceOutcome answered(long status) {
    return {SourceOutcomeKind::answered, status, HttpErrorKind::none, {}};
}

SourceOutcome refused(long status) {
    return {SourceOutcomeKind::error_status, status, HttpErrorKind::http_status, {}};
}

// The status is 0 because no final page came, even when a redirect was received on the way.
SourceOutcome no_page(HttpErrorKind why) {
    return {SourceOutcomeKind::failed, 0, why, {}};
}

// What one Subito search against the fake web records: how the platform ended, what each of
// its sources came to, and whether that counts as the platform failing.
TEST(PlatformFailures, EachOutcomeOfAPlatformIsRecordedAsItsKind) {
    const struct {
        const char* name;
        nlohmann::json scenario;
        PlatformOutcomeKind kind;
        std::size_t listings;
        SourceOutcome direct;
        SourceOutcome index;
        const char* status;
        bool failed;
    } cases[] = {
        {"ads on its own page",
         testing::scenario({route(SUBITO, SUBITO_SEARCH, subito_page_with_ads(2))}),
         PlatformOutcomeKind::direct_listings,
         2,
         answered(200),
         {},
         "2 annonce(s) directe(s)",
         false},
        {"a page without ads and an index without results",
         testing::scenario({route(SUBITO, SUBITO_SEARCH, page("<p>rien</p>")),
                            route(INDEX_HOST, "/html/", testing::index_page({}))}),
         PlatformOutcomeKind::nothing_usable, 0, answered(200), answered(200),
         "0 annonce exploitable", false},
        {"a page in trouble and an ad from the index",
         testing::scenario(
             {route(SUBITO, "/audio/yaesu-1.htm", page("<h1>Yaesu FT-817</h1><p>420 €</p>")),
              answer(SUBITO, 503), route(INDEX_HOST, "/html/", testing::index_page({SUBITO_AD}))}),
         PlatformOutcomeKind::index_listings, 1, refused(503), answered(200),
         "1 annonce(s) via index", false},
        {"a refused page and a rate-limited index",
         testing::scenario({answer(SUBITO, 403), answer(INDEX_HOST, 202)}),
         PlatformOutcomeKind::nothing_usable,
         0,
         refused(403),
         {SourceOutcomeKind::rate_limited, 202, HttpErrorKind::none, {}},
         "0 annonce exploitable",
         true},
        // The redirect's scheme and the host that the certificate does not name are the site's
        // words, and they hold pieces of libcurl's texts for other failures.
        {"a redirect to a refused scheme and an index with the wrong certificate",
         {{"routes",
           {{{"host", SUBITO}, {"redirect", "ftp://resolve.example/"}},
            {{"host", INDEX_HOST}, {"redirect", "https://connect.example/html/"}}}},
          {"wrong_host_certificates", {"connect.example"}}},
         PlatformOutcomeKind::nothing_usable,
         0,
         no_page(HttpErrorKind::refused_scheme),
         no_page(HttpErrorKind::certificate),
         "0 annonce exploitable",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new web and engine for each row keep reports and cookies of one scenario out of the
        // next.
        FakeWeb web(c.scenario);
        SearchEngine engine(testing::engine_settings(web));
        engine.search("yaesu", "Toutes", "Monde", "Subito");

        const PlatformReports reports = engine.reports_snapshot();
        // Has to be an ASSERT: with no report, reading reports[0] below would be out of range.
        ASSERT_EQ(reports.size(), 1u);
        const PlatformReport& report = reports[0];
        EXPECT_EQ(report.platform, "Subito");
        EXPECT_EQ(report.kind, c.kind);
        EXPECT_EQ(report.listings, c.listings);
        // The error text is printed when a check fails but is not compared, so its wording may
        // change freely.
        for (const auto& [recorded, expected] :
             {std::pair{&report.direct, &c.direct}, std::pair{&report.index, &c.index}}) {
            EXPECT_EQ(recorded->kind, expected->kind) << recorded->error;
            EXPECT_EQ(recorded->http_status, expected->http_status) << recorded->error;
            EXPECT_EQ(recorded->error_kind, expected->error_kind) << recorded->error;
        }
        EXPECT_THAT(engine.status_snapshot(), ElementsAre(Pair("Subito", c.status)));
        EXPECT_THAT(engine.page_statuses_snapshot(),
                    ElementsAre(Pair("Subito", c.direct.http_status)));
        EXPECT_EQ(platform_failed(report), c.failed);
        // With a single platform searched, the verdict on the whole engine has to equal the
        // verdict on that platform.
        EXPECT_EQ(every_platform_failed(engine), c.failed);
    }
}

}  // namespace
}  // namespace quorvane
