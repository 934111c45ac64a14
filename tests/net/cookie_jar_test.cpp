#include "services/net/cookie_jar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

std::string cookie(const std::string& domain, const std::string& name, const std::string& value,
                   const std::string& expiry = "0") {
    return domain + "\tTRUE\t/\tFALSE\t" + expiry + "\t" + name + "\t" + value;
}

const std::string SID = cookie(".ebay.fr", "sid", "abc");
const std::string SID_CHANGED = cookie(".ebay.fr", "sid", "def");
const std::string LANG = cookie("www.ebay.fr", "lang", "fr");

TEST(CookieJar, StoresWhatATransferSetChangedOrDeleted) {
    CookieJar jar;
    jar.apply_changes({}, {SID, LANG});
    EXPECT_THAT(jar.lines(), UnorderedElementsAre(SID, LANG));

    jar.apply_changes({SID, LANG}, {SID_CHANGED, LANG});
    EXPECT_THAT(jar.lines(), UnorderedElementsAre(SID_CHANGED, LANG));

    jar.apply_changes({SID_CHANGED, LANG}, {LANG});
    EXPECT_THAT(jar.lines(), ElementsAre(LANG));
}

TEST(CookieJar, AStaleTransferUndoesNoChangeOfAnotherOne) {
    CookieJar jar;
    jar.apply_changes({}, {SID, LANG});
    const std::vector<std::string> started_with = jar.lines();

    // Another transfer changes sid while this one runs and ends with the old sid untouched,
    // or with sid gone (expired on its side): neither brings back or drops the new value.
    jar.apply_changes(started_with, {SID_CHANGED, LANG});
    jar.apply_changes(started_with, started_with);
    jar.apply_changes(started_with, {LANG});
    EXPECT_THAT(jar.lines(), UnorderedElementsAre(SID_CHANGED, LANG));
}

TEST(CookieJar, OneCookieWhateverItsHttpOnlyMarkLeadingDotOrDomainCase) {
    CookieJar jar;
    jar.apply_changes({}, {cookie("ebay.fr", "sid", "1")});
    jar.apply_changes({}, {cookie("#HttpOnly_.EBAY.fr", "sid", "2")});
    EXPECT_THAT(jar.lines(), ElementsAre(cookie("#HttpOnly_.EBAY.fr", "sid", "2")));
}

TEST(CookieJar, DropsExpiredCookiesAndLinesOfAnotherShape) {
    CookieJar jar;
    const std::string lasting = cookie(".ebay.fr", "keep", "1", "4102444800");  // year 2100
    jar.apply_changes({}, {cookie(".ebay.fr", "old", "1", "1000000000"), lasting,
                           cookie(".ebay.fr", "odd", "1", "soon"), "not\ta cookie", ""});
    EXPECT_THAT(jar.lines(), ElementsAre(lasting));
}

std::vector<std::string> cookies_of(const std::string& domain, std::size_t count) {
    std::vector<std::string> lines;
    for (std::size_t index = 0; index < count; ++index) {
        lines.push_back(cookie(domain, "c" + std::to_string(index), "1"));
    }
    return lines;
}

TEST(CookieJar, IgnoresNewCookiesBeyondTheCapOfOneSiteButStillChangesKnownOnes) {
    CookieJar jar;
    // Both hosts belong to one site, whose cap they fill between them.
    const std::size_t half = CookieJar::MAX_COOKIES_PER_SITE / 2;
    jar.apply_changes({}, cookies_of("a.site.example", half));
    jar.apply_changes({}, cookies_of(".b.site.example", CookieJar::MAX_COOKIES_PER_SITE - half));
    jar.apply_changes(
        {}, {cookie("c.site.example", "late", "1"), cookie("a.site.example", "c0", "2"), SID});

    const std::vector<std::string> lines = jar.lines();
    EXPECT_EQ(lines.size(), CookieJar::MAX_COOKIES_PER_SITE + 1);
    EXPECT_THAT(lines, ::testing::Contains(cookie("a.site.example", "c0", "2")));
    EXPECT_THAT(lines, ::testing::Contains(SID));

    // A deleted cookie makes room again.
    jar.apply_changes({cookie("a.site.example", "c1", "1")}, {});
    jar.apply_changes({}, {cookie("c.site.example", "late", "1")});
    EXPECT_THAT(jar.lines(), ::testing::Contains(cookie("c.site.example", "late", "1")));
}

TEST(CookieJar, IgnoresNewCookiesBeyondTheCapOfTheJar) {
    CookieJar jar;
    const std::size_t sites = CookieJar::MAX_COOKIES / 100;
    for (std::size_t site = 0; site < sites; ++site) {
        jar.apply_changes({}, cookies_of("site" + std::to_string(site) + ".example", 100));
    }
    jar.apply_changes({}, {SID});
    EXPECT_EQ(jar.lines().size(), CookieJar::MAX_COOKIES);
    EXPECT_THAT(jar.lines(), ::testing::Not(::testing::Contains(SID)));
}

}  // namespace
}  // namespace quorvane
