/*
 * Pins the rules that decide whether a search result is kept: whether its URL looks like a listing
 * of the platform, whether its text fits the terms, brand and type, and whether it names a country
 * outside the chosen zone. Each table row is independent, and a failure prints the row's inputs.
 * The rows also fix surprising outcomes of plain text matching, so a change that makes the
 * matching stricter will show up here.
 */
#include "services/rules/acceptance.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// To be accepted, a URL has to pass the four tests together, so a rejected row usually differs
// from an accepted one in a single respect: adding "?ref=facebook" or "/LogIn" to a good eBay URL
// is enough to refuse it. The host is tested apart from the query, so the google.com row fails
// although its query holds an ebay.fr listing.
TEST(LikelyDirectListing, SchemeBadBitsHostAndAdFragment) {
    const struct {
        std::string_view platform;
        std::string_view url;
        bool expected;
    } cases[] = {
        {"eBay", "https://www.ebay.de/itm/1234", true},
        {"LeBonCoin", "https://www.ebay.de/itm/1234", false},  // host of another platform
        {"eBay", "https://www.ebay.de/itm/1234?ref=facebook", false},
        {"eBay", "HTTPS://www.ebay.de/itm/1234", false},  // scheme is tested as written
        {"eBay", "https://www.ebay.de/ITM/1234", true},
        {"eBay", "https://www.ebay.fr/sch/i.html?_nkw=ic-7300", false},
        {"eBay", "https://www.ebay.com.au/itm/1234", true},  // host test is a substring test
        {"eBay", "https://www.google.com/url?q=https://www.ebay.fr/itm/1", false},
        {"eBay", "https://evil.example/itm/1?u=ebay.fr", false},  // domain only in the query
        {"eBay", "/itm/1234", false},
        {"eBay", "", false},
        {"Radioamateur-FR", "https://www.radioamateur.org/annonces/recherche.php", true},
        {"Milanuncios", "https://www.milanuncios.com/radioaficionados.htm", true},
        {"Subito", "https://www.subito.it/vi/123", true},
        {"QTH", "https://swap.qth.com/view_ad.php?counter=1", true},
        {"QTH", "https://www.qth.com/view_ad.php?counter=1", false},
        {"HamAds", "https://www.hamads.com/login/ad/1", false},
        {"Inconnu", "https://www.ebay.fr/itm/1234", false},
        // Letters in either case; beyond ASCII, Unicode's lower case (a Kelvin sign is a k,
        // a capital I with a dot is an i with a combining dot).
        {"eBay", "https://WWW.EBAY.FR/Itm/1234", true},
        {"eBay", "https://www.ebay.fr/itm/1234/LogIn", false},
        {"eBay", "https://www.ebay.fr/itm/1234?via=FaceBoo\u212A", false},
        {"eBay", "https://www.\u212Aebay.fr/itm/1234", true},
        {"eBay", "https://www.ebay.fr/\u0130tm/1234", false},
        {"eBay", "https://www.\u00C9BAY.fr/itm/1234?é", false},  // é is no e
        {"eBay", "https://www.ebay.fr/it", false},
        {"eBay", "https://www.ebay.fr/ITM/", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(likely_direct_listing(c.platform, c.url), c.expected)
            << c.platform << " " << c.url;
    }
}

// The order is part of the contract, so the first two entries are checked by position.
TEST(PlatformDomains, EbayFrenchAndGermanSitesComeFirst) {
    const auto ebay = platform_domains("eBay");
    // Fatal, so that the indexing below cannot run past the end of a shorter list.
    ASSERT_EQ(ebay.size(), 7u);
    EXPECT_EQ(ebay[0], "ebay.fr");
    EXPECT_EQ(ebay[1], "ebay.de");
    // An unknown platform has no domains, which agrees with the "Inconnu" row above: a valid eBay
    // listing is refused under that name.
    EXPECT_TRUE(platform_domains("Inconnu").empty());
}

// An empty brand or type, "Toutes" and "Tous" switch their filter off. Terms are reduced to the
// words that count, and if none is left the text passes: "FT" is dropped, so a Yaesu advert
// passes, while "CB 27 MHz" keeps mhz, which the same advert lacks. The type rows show that
// "VHF/UHF" has to be found in the text, as "bibande" does not stand in for it.
TEST(Relevant, BrandTermsAndTypeFilters) {
    const struct {
        std::string_view text;
        std::string_view terms;
        std::string_view brand;
        std::string_view type_filter;
        bool expected;
    } cases[] = {
        {"Yaesu FT-991", "", "Icom", "", false},
        {"ICOM IC-7300", "", "Icom", "", true},
        {"Yaesu FT-991", "", "Toutes", "Tous", true},
        {"Yaesu FT-991", "", "", "", true},
        {"Vends ic 7300", "Icom IC7300", "", "", true},  // both sides meet through the aliases
        {"Vends Yaesu", "Icom IC7300", "", "", false},
        {"Vends Yaesu", "radioamateur occasion", "", "", true},  // stop words only
        {"Vends Yaesu", "CB 27 MHz", "", "", false},             // the one word is mhz
        {"Vends Yaesu", "FT", "", "", true},                     // too short to count
        {"Antenne pour CB", "", "", "Antenne", true},
        {"Yaesu FT-991", "", "", "Antenne", false},
        {"Baofeng UV-5R VHF/UHF", "", "", "VHF/UHF", true},
        {"Baofeng UV-5R bibande", "", "", "VHF/UHF", false},
        {"Récepteur SDR et scanner", "", "", "Récepteur SDR", true},
        {"Micro Icom SM-20", "", "", "Micro", true},  // through detect_type
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relevant(c.text, c.terms, c.brand, c.type_filter), c.expected)
            << c.text << " | " << c.terms << " | " << c.brand << " | " << c.type_filter;
    }
}

// A text is refused for naming a country foreign to the zone, not for failing to name the zone, so
// an empty text passes. The foreign names depend on the zone: "UK" is refused for France but
// passes for Belgique and Allemagne. Matching inside words has limits both ways: "Ukraine" is
// refused for France, while "Toulouse", which holds the letters u and s together, passes.
TEST(CountryOk, ForeignCountryNamesForTheSelectedZone) {
    const struct {
        std::string_view text;
        std::string_view zone;
        bool expected;
    } cases[] = {
        {"Import Japon", "Monde", true},
        {"Import Japon", "Europe", true},
        {"Import Japon", "Toutes", true},
        {"Import Japon", "", true},
        {"Import Japon", "Espagne", true},  // zone without an entry
        {"Import Japon", "Asie", true},
        {"Import Japon", "France", false},
        {"Envoi depuis le Royaume-Uni", "France", false},
        {"Fabriqué en Suisse", "France", false},
        {"Livraison Ukraine", "France", false},  // holds the letters u and k together
        {"Retrait Toulouse", "France", true},
        {"livraison France", "Belgique", false},
        {"livraison France", "France", true},
        {"Kenwood UK version", "France", false},
        {"Kenwood UK version", "Belgique", true},
        {"Kenwood UK version", "Allemagne", true},
        {"", "France", true},
    };
    for (const auto& c : cases) {
        // The platform is the same for every row, so the results show the effect of text and zone
        // alone.
        EXPECT_EQ(country_ok(c.text, c.zone, "LeBonCoin"), c.expected) << c.text << " | " << c.zone;
    }
}

}  // namespace
}  // namespace quorvane
