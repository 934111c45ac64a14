#include "services/net/cookie_jar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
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

TEST(CookieJar, ANewCookieBeyondTheCapOfItsSiteReplacesTheSitesLeastRecentlyUsedOne) {
    CookieJar jar;
    // Both hosts belong to one site, whose cap they fill between them.
    const std::size_t half = CookieJar::MAX_COOKIES_PER_SITE / 2;
    jar.apply_changes({}, cookies_of("a.site.example", half));
    jar.apply_changes({}, cookies_of(".b.site.example", CookieJar::MAX_COOKIES_PER_SITE - half));
    // c0 of a.site.example is changed, hence used: c1 is now the least recently used.
    jar.apply_changes(
        {}, {cookie("a.site.example", "c0", "2"), cookie("c.site.example", "late", "1"), SID});

    const std::vector<std::string> lines = jar.lines();
    EXPECT_EQ(lines.size(), CookieJar::MAX_COOKIES_PER_SITE + 1);
    EXPECT_THAT(lines, Contains(cookie("a.site.example", "c0", "2")));
    EXPECT_THAT(lines, Contains(cookie("c.site.example", "late", "1")));
    EXPECT_THAT(lines, Contains(SID));
    EXPECT_THAT(lines, Not(Contains(cookie("a.site.example", "c1", "1"))));
    EXPECT_THAT(lines, Contains(cookie("a.site.example", "c2", "1")));
}

TEST(CookieJar, WhenFullTheSiteHoldingTheMostGivesUpItsLeastRecentlyUsedCookies) {
    // Six other sites fill the jar; the platform's own cookies still find room, taken from
    // the site that holds the most, oldest first, and never from the smaller ones.
    CookieJar jar;
    const std::size_t per_site = CookieJar::MAX_COOKIES_PER_SITE;
    for (int site = 0; site < 5; ++site) {
        jar.apply_changes({}, cookies_of("site" + std::to_string(site) + ".example", per_site));
    }
    const std::size_t room = CookieJar::MAX_COOKIES - 5 * per_site;
    jar.apply_changes({}, cookies_of("small.example", room));
    ASSERT_EQ(jar.lines().size(), CookieJar::MAX_COOKIES);
    // site2 is used again: its cookies are the most recent of the biggest sites.
    jar.apply_changes({}, {cookie("site2.example", "c0", "again")});

    const std::string consent = cookie(".ebay.fr", "consent", "yes");
    jar.apply_changes({}, {consent, SID});
    const std::vector<std::string> lines = jar.lines();
    EXPECT_EQ(lines.size(), CookieJar::MAX_COOKIES);
    EXPECT_THAT(lines, Contains(consent));
    EXPECT_THAT(lines, Contains(SID));
    // Of the five biggest, site0 held the oldest cookie and gave up c0; then site1 held the
    // most and the oldest, and gave up its c0.
    EXPECT_THAT(lines, Not(Contains(cookie("site0.example", "c0", "1"))));
    EXPECT_THAT(lines, Contains(cookie("site0.example", "c1", "1")));
    EXPECT_THAT(lines, Not(Contains(cookie("site1.example", "c0", "1"))));
    EXPECT_THAT(lines, Contains(cookie("site1.example", "c1", "1")));
    EXPECT_THAT(lines, Contains(cookie("site2.example", "c0", "again")));
    for (const std::string& small : cookies_of("small.example", room)) {
        EXPECT_THAT(lines, Contains(small));
    }
}

TEST(CookieJar, ACookieARequestSendsCountsAsUsed) {
    // The consent cookie (of the whole domain) is the oldest of a full site, but a request to
    // another of its hosts sent it since: the site's next oldest cookie makes room instead.
    CookieJar jar;
    const std::string consent = cookie(".ebay.fr", "consent", "yes");
    jar.apply_changes({}, {consent});
    jar.apply_changes({}, cookies_of("www.ebay.fr", CookieJar::MAX_COOKIES_PER_SITE - 1));
    jar.lines("User@Shop.eBay.fr:443");
    jar.lines("ebay.fr.example");  // sends none of them
    jar.apply_changes({}, {cookie("www.ebay.fr", "late", "1")});

    const std::vector<std::string> lines = jar.lines();
    EXPECT_THAT(lines, Contains(consent));
    EXPECT_THAT(lines, Contains(cookie("www.ebay.fr", "late", "1")));
    EXPECT_THAT(lines, Not(Contains(cookie("www.ebay.fr", "c0", "1"))));
    EXPECT_EQ(lines.size(), CookieJar::MAX_COOKIES_PER_SITE);
}

}  // namespace
}  // namespace quorvane
