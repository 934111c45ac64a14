/*
 * Checks the rules that turn a search request into a plan, first one by one and then together. The
 * query, brand and type give the search terms; the platform and zone give the list of platforms;
 * from these come each platform's search URL, web-index query, result limits and country. The last
 * test runs plan_search and compares its plan with what the single rules return, so a changed rule
 * usually shows up both in its own table and there.
 */
#include "services/engine/planning.h"

#include <gtest/gtest.h>

#include "services/engine/search_engine.h"
#include "services/engine/search_request.h"

namespace quorvane {
namespace {

struct TermsCase {
    const char* query;
    const char* brand;
    const char* type;
    const char* terms;
};

// The query is trimmed, then the brand is added unless the normalised query already contains it,
// and the type only if the query has fewer than three characters. The length is that of the query
// alone: "ab" with Icom still gets Micro, while "abc" does not. "Toutes", "Tous" and empty choices
// add nothing, and if no term is left the default phrase is used.
TEST(BuildTerms, JoinsQueryBrandAndTypeAsTheRulesSay) {
    const TermsCase cases[] = {
        {"", "Toutes", "Tous", "radioamateur occasion"},
        {"  Yaesu FT-710 ", "Yaesu", "Tous", "Yaesu FT-710"},
        {"yeasu ft 710", "Yaesu", "Tous", "yeasu ft 710"},  // the alias makes the brand present
        {"ic-7300", "Kenwood", "Micro", "ic-7300 Kenwood"},
        {"ab", "Icom", "Micro", "ab Icom Micro"},
        {"ft", "Toutes", "Antenne", "ft Antenne"},
        {"", "Icom", "Micro", "Icom Micro"},
        {"   ", "Toutes", "Scanner", "Scanner"},
        {"abc", "Toutes", "Micro", "abc"},
        {"taormina", "AOR", "Tous", "taormina"},  // substring, not word
        {"", "", "", "radioamateur occasion"},
        {"éé", "Toutes", "Micro", "éé Micro"},  // four bytes, but two characters
    };
    for (const TermsCase& c : cases) {
        EXPECT_EQ(SearchEngine::build_terms(c.query, c.brand, c.type), c.terms)
            << "query '" << c.query << "' brand " << c.brand << " type " << c.type;
    }
}

// A named platform wins over the zone, so Subito is searched even for France. A zone without an
// entry of its own, such as Asie, gives the full list.
TEST(PlatformsFor, ChosenPlatformThenZoneThenAll) {
    using Labels = std::vector<std::string>;
    // The order is part of the result, as the lists are compared element by element.
    const Labels all{"eBay",     "LeBonCoin",   "Radioamateur-FR", "Kleinanzeigen",
                     "2ememain", "Milanuncios", "Subito",          "Marktplaats",
                     "Ricardo",  "QTH",         "HamAds"};
    EXPECT_EQ(SearchEngine::_platforms_for("Subito", "France"), Labels{"Subito"});
    EXPECT_EQ(SearchEngine::_platforms_for("Toutes", "Royaume-Uni"), Labels{"eBay"});
    EXPECT_EQ(SearchEngine::_platforms_for("Toutes", "France"),
              (Labels{"LeBonCoin", "Radioamateur-FR", "eBay"}));
    EXPECT_EQ(SearchEngine::_platforms_for("Toutes", "Pays-Bas"), (Labels{"Marktplaats", "eBay"}));
    EXPECT_EQ(SearchEngine::_platforms_for("Toutes", "Asie"), all);
    EXPECT_EQ(SearchEngine::_platforms_for("", "Monde"), all);
    EXPECT_EQ(SearchEngine::_platforms_for("Toutes", "france"), all);         // exact match only
    EXPECT_EQ(SearchEngine::_platforms_for("Toutes", "International"), all);  // no zone
}

TEST(SearchUrl, FillsTheTemplateOfThePlatformAndZone) {
    const struct {
        const char* platform;
        const char* terms;
        const char* zone;
        const char* url;
    } cases[] = {
        {"eBay", "radioamateur occasion", "France",
         "https://www.ebay.fr/sch/i.html?_nkw=radioamateur+occasion&_sop=12&LH_PrefLoc=1"},
        {"eBay", "a", "Belgique",
         "https://www.befr.ebay.be/sch/i.html?_nkw=a&_sop=12&LH_PrefLoc=1"},
        {"eBay", "a", "Royaume-Uni",
         "https://www.ebay.co.uk/sch/i.html?_nkw=a&_sop=12&LH_PrefLoc=1"},
        {"eBay", "a", "Suisse", "https://www.ebay.fr/sch/i.html?_nkw=a&_sop=12"},
        {"eBay", "a", "Pays-Bas", "https://www.ebay.fr/sch/i.html?_nkw=a&_sop=12"},
        {"eBay", "a", "Monde", "https://www.ebay.fr/sch/i.html?_nkw=a&_sop=12"},
        {"LeBonCoin", "Récepteur SDR", "France",
         "https://www.leboncoin.fr/recherche?text=R%C3%A9cepteur+SDR"},
        {"Kleinanzeigen", "radioamateur occasion", "Monde",
         "https://www.kleinanzeigen.de/s-radioamateur+occasion/k0"},
        {"2ememain", "VHF/UHF", "", "https://www.2ememain.be/q/VHF%2FUHF/"},
        {"Milanuncios", "Lincoln II+", "",
         "https://www.milanuncios.com/anuncios/Lincoln+II%2B.htm"},
        {"Subito", "a~b_c.d-e", "",
         "https://www.subito.it/annunci-italia/vendita/usato/?q=a~b_c.d-e"},
        {"Ricardo", "x", "", "https://www.ricardo.ch/fr/s/x/"},
        {"QTH", "x", "", "https://swap.qth.com/search-results.php?keywords=x"},
        {"HamAds", "x", "", "https://hamads.com/?s=x"},
        {"Radioamateur-FR", "x", "",
         "https://www.radioamateur.org/annonces/recherche.php?recherche=x"},
        {"Marktplaats", "x", "", "https://www.marktplaats.nl/q/x/"},
        {"Craigslist", "x", "France", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchEngine::_search_url(c.platform, c.terms, c.zone), c.url) << c.platform;
    }
}

// A zone that names a place is taken as the country even when the platform is at home elsewhere:
// Subito with Asie gives Asie. Monde, Europe and the empty zone name no country, so the platform's
// own is used, or "Non précisé" for an unknown platform.
TEST(CountryFor, ZoneWinsElseHomeCountry) {
    EXPECT_EQ(SearchEngine::_country_for("eBay", "France"), "France");
    EXPECT_EQ(SearchEngine::_country_for("Subito", "Asie"), "Asie");
    EXPECT_EQ(SearchEngine::_country_for("Subito", "Monde"), "Italie");
    EXPECT_EQ(SearchEngine::_country_for("Ricardo", "Europe"), "Suisse");
    EXPECT_EQ(SearchEngine::_country_for("QTH", ""), "International");
    EXPECT_EQ(SearchEngine::_country_for("Craigslist", "Europe"), "Non précisé");
}

// The fallback limit is half the search limit, rounded down but at least 6: 35 gives 17, and 3
// would give 1 and is raised to 6. The pool has one worker per platform, kept between 1 and 8, so
// that even an empty list gives a valid size.
TEST(SearchPlan, LimitsAndPoolSize) {
    EXPECT_EQ(search_limit("Toutes"), 12);
    EXPECT_EQ(search_limit("eBay"), 35);
    EXPECT_EQ(search_limit(""), 35);
    EXPECT_EQ(fallback_limit(12), 6);
    EXPECT_EQ(fallback_limit(35), 17);
    EXPECT_EQ(fallback_limit(3), 6);
    EXPECT_EQ(pool_size(0), 1u);
    EXPECT_EQ(pool_size(1), 1u);
    EXPECT_EQ(pool_size(11), 8u);
}

// Monde and the empty zone leave their place in the query blank, hence the two spaces before
// "prix", which show up as "++" in the URL. A platform with several sites joins them with OR, and
// one without a row gives an empty query.
TEST(WebIndexQuery, TermsZonePriceAndSiteFilter) {
    EXPECT_EQ(web_index_query("Subito", "yaesu ft-710", "Monde"),
              "yaesu ft-710  prix € (site:subito.it)");
    EXPECT_EQ(web_index_query("Subito", "yaesu ft-710", "France"),
              "yaesu ft-710 France prix € (site:subito.it)");
    EXPECT_EQ(web_index_query("Subito", "x", "Asie"), "x Asie prix € (site:subito.it)");
    EXPECT_EQ(web_index_query("eBay", "x", "Italie"),
              "x Italie prix € (site:ebay.fr OR site:ebay.de)");
    EXPECT_EQ(web_index_query("Craigslist", "x", ""), "");
    const std::string url = web_index_url(web_index_query("Subito", "yaesu ft-710", ""));
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(
        url.rfind("https://html.duckduckgo.com/html/?q=yaesu+ft-710++prix+%E2%82%AC+%28site%3A", 0),
        0u)
        << url;
}

// The plan holds what the planning rules give, once per platform and in the platforms' order.
TEST(SearchPlan, GathersEachPlatformsUrlsLimitsAndCountry) {
    // Brand and platform keep their defaults, which restrict nothing: the zone picks the platforms
    // and the limit is 12.
    SearchRequest request;
    request.query = "ab";
    request.zone = "Pays-Bas";
    request.type = "Micro";
    const SearchPlan plan = plan_search(request);
    EXPECT_EQ(plan.terms, "ab Micro");
    EXPECT_EQ(plan.labels, (std::vector<std::string>{"Marktplaats", "eBay"}));
    EXPECT_EQ(plan.limit, 12);
    EXPECT_EQ(plan.pool_size, 2u);
    // Must hold before the elements are indexed below.
    ASSERT_EQ(plan.platforms.size(), 2u);
    const std::string ebay_query = "ab Micro Pays-Bas prix € (site:ebay.fr OR site:ebay.de)";
    // The fields are the platform, search URL, web-index query, its URL, fallback limit and
    // country. The 6 is half of the limit of 12.
    EXPECT_EQ(plan.platforms[1],
              (PlatformPlan{"eBay", search_url("eBay", "ab Micro", "Pays-Bas"), ebay_query,
                            web_index_url(ebay_query), 6, "Pays-Bas"}));
    EXPECT_EQ(plan.platforms[0].platform, "Marktplaats");

    // A label without a row has neither search page nor web-index query, and no index URL.
    request.platform = "Craigslist";
    request.zone = "Monde";
    // Naming one platform raises the limit to 35, so the fallback limit is 17. The unknown label
    // still gets its entry in the plan.
    EXPECT_EQ(plan_search(request).platforms,
              (std::vector<PlatformPlan>{{"Craigslist", "", "", "", 17, "Non précisé"}}));
}

}  // namespace
}  // namespace quorvane
