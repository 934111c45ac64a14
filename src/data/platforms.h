#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// The classified-ad platforms, one row each, in the order of the drop-down and of a search of
// all of them. Every fact about a platform is written here once: planning, the direct-link
// rules and the catalogue's lists read it from this table.
namespace quorvane {

// The home country of a platform that serves no country in particular.
inline constexpr std::string_view INTERNATIONAL = "International";

// A search page for one zone, used instead of the platform's usual one.
struct ZoneSearchUrl {
    std::string_view zone;
    std::string_view url;
};

// The lists below are fixed-size; their empty entries at the end are unused.
struct Platform {
    std::string_view label;
    // Written into its listings when the user chose no particular country. A search of all
    // platforms in that zone queries it first.
    std::string_view home_country;
    // Further zones in which a search of all platforms queries it, after the zone's own ones.
    std::array<std::string_view, 8> also_serves{};
    // Hosts of its ad pages, in order: the web-index fallback searches the first two only.
    std::array<std::string_view, 7> domains{};
    // Its search page; "{q}" stands for the encoded terms.
    std::string_view search_url;
    std::array<ZoneSearchUrl, 6> zone_search_urls{};
    // URL fragments (lower case) of which one marks the page of a single ad.
    std::array<std::string_view, 2> ad_url_fragments{};
};

inline constexpr std::array<Platform, 11> PLATFORM_TABLE{{
    {.label = "eBay",
     .home_country = INTERNATIONAL,
     .also_serves = {"France", "Belgique", "Allemagne", "Espagne", "Italie", "Suisse", "Pays-Bas",
                     "Royaume-Uni"},
     .domains = {"ebay.fr", "ebay.de", "ebay.es", "ebay.it", "ebay.co.uk", "befr.ebay.be",
                 "ebay.com"},
     .search_url = "https://www.ebay.fr/sch/i.html?_nkw={q}&_sop=12",
     .zone_search_urls = {{
         {"France", "https://www.ebay.fr/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
         {"Belgique", "https://www.befr.ebay.be/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
         {"Allemagne", "https://www.ebay.de/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
         {"Espagne", "https://www.ebay.es/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
         {"Italie", "https://www.ebay.it/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
         {"Royaume-Uni", "https://www.ebay.co.uk/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
     }},
     .ad_url_fragments = {"/itm/"}},
    {.label = "LeBonCoin",
     .home_country = "France",
     .domains = {"leboncoin.fr"},
     .search_url = "https://www.leboncoin.fr/recherche?text={q}",
     .ad_url_fragments = {"/ad/", "/offre/"}},
    {.label = "Radioamateur-FR",
     .home_country = "France",
     .domains = {"radioamateur.org"},
     .search_url = "https://www.radioamateur.org/annonces/recherche.php?recherche={q}",
     .ad_url_fragments = {"annonce", "annonces"}},
    {.label = "Kleinanzeigen",
     .home_country = "Allemagne",
     .domains = {"kleinanzeigen.de"},
     .search_url = "https://www.kleinanzeigen.de/s-{q}/k0",
     .ad_url_fragments = {"/s-anzeige/"}},
    {.label = "2ememain",
     .home_country = "Belgique",
     .domains = {"2ememain.be"},
     .search_url = "https://www.2ememain.be/q/{q}/",
     .ad_url_fragments = {"/v/"}},
    {.label = "Milanuncios",
     .home_country = "Espagne",
     .domains = {"milanuncios.com"},
     .search_url = "https://www.milanuncios.com/anuncios/{q}.htm",
     .ad_url_fragments = {".htm"}},
    {.label = "Subito",
     .home_country = "Italie",
     .domains = {"subito.it"},
     .search_url = "https://www.subito.it/annunci-italia/vendita/usato/?q={q}",
     .ad_url_fragments = {".htm", "/vi/"}},
    {.label = "Marktplaats",
     .home_country = "Pays-Bas",
     .domains = {"marktplaats.nl"},
     .search_url = "https://www.marktplaats.nl/q/{q}/",
     .ad_url_fragments = {"/v/"}},
    {.label = "Ricardo",
     .home_country = "Suisse",
     .domains = {"ricardo.ch"},
     .search_url = "https://www.ricardo.ch/fr/s/{q}/",
     .ad_url_fragments = {"/a/"}},
    {.label = "QTH",
     .home_country = INTERNATIONAL,
     .domains = {"swap.qth.com"},
     .search_url = "https://swap.qth.com/search-results.php?keywords={q}",
     .ad_url_fragments = {"view_ad.php", "classified"}},
    {.label = "HamAds",
     .home_country = INTERNATIONAL,
     .domains = {"hamads.com"},
     .search_url = "https://hamads.com/?s={q}",
     .ad_url_fragments = {"/ads/", "/ad/"}},
}};

// Every search page has its place for the terms.
static_assert([] {
    const auto has_terms = [](std::string_view url) {
        return url.empty() || url.find("{q}") != std::string_view::npos;
    };
    for (const Platform& platform : PLATFORM_TABLE) {
        if (!has_terms(platform.search_url)) {
            return false;
        }
        for (const ZoneSearchUrl& entry : platform.zone_search_urls) {
            if (!has_terms(entry.url)) {
                return false;
            }
        }
    }
    return true;
}());

// The row of a platform label; nullptr for a label not in the table.
constexpr const Platform* find_platform(std::string_view label) {
    for (const Platform& platform : PLATFORM_TABLE) {
        if (platform.label == label) {
            return &platform;
        }
    }
    return nullptr;
}

// The entries of a fixed-size list that are in use: those before its first empty one.
template <std::size_t N>
constexpr std::span<const std::string_view> used_entries(
    const std::array<std::string_view, N>& list) {
    std::size_t used = 0;
    while (used < N && !list[used].empty()) {
        ++used;
    }
    return std::span<const std::string_view>(list.data(), used);
}

}  // namespace quorvane
