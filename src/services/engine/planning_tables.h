#pragma once

#include <array>
#include <string_view>

// The engine's constant planning tables, in the order in which they are read.
namespace quorvane {

inline constexpr std::array<std::string_view, 11> ALL_PLATFORMS{
    "eBay",   "LeBonCoin",   "Radioamateur-FR", "Kleinanzeigen", "2ememain", "Milanuncios",
    "Subito", "Marktplaats", "Ricardo",         "QTH",           "HamAds",
};

struct ZonePlatforms {
    std::string_view zone;
    std::array<std::string_view, 3> platforms;  // empty entries at the end are unused
};

inline constexpr std::array<ZonePlatforms, 8> PLATFORM_COUNTRIES{{
    {"France", {"LeBonCoin", "Radioamateur-FR", "eBay"}},
    {"Belgique", {"2ememain", "eBay"}},
    {"Allemagne", {"Kleinanzeigen", "eBay"}},
    {"Espagne", {"Milanuncios", "eBay"}},
    {"Italie", {"Subito", "eBay"}},
    {"Suisse", {"Ricardo", "eBay"}},
    {"Pays-Bas", {"Marktplaats", "eBay"}},
    {"Royaume-Uni", {"eBay"}},
}};

// A search-page template; "{q}" stands for the encoded terms. An empty zone is the platform's
// template for every zone without one of its own.
struct SearchUrlTemplate {
    std::string_view platform;
    std::string_view zone;
    std::string_view url;
};

inline constexpr std::array<SearchUrlTemplate, 17> SEARCH_URLS{{
    {"eBay", "France", "https://www.ebay.fr/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
    {"eBay", "Belgique", "https://www.befr.ebay.be/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
    {"eBay", "Allemagne", "https://www.ebay.de/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
    {"eBay", "Espagne", "https://www.ebay.es/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
    {"eBay", "Italie", "https://www.ebay.it/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
    {"eBay", "Royaume-Uni", "https://www.ebay.co.uk/sch/i.html?_nkw={q}&_sop=12&LH_PrefLoc=1"},
    {"eBay", "", "https://www.ebay.fr/sch/i.html?_nkw={q}&_sop=12"},
    {"LeBonCoin", "", "https://www.leboncoin.fr/recherche?text={q}"},
    {"Radioamateur-FR", "", "https://www.radioamateur.org/annonces/recherche.php?recherche={q}"},
    {"Kleinanzeigen", "", "https://www.kleinanzeigen.de/s-{q}/k0"},
    {"2ememain", "", "https://www.2ememain.be/q/{q}/"},
    {"Milanuncios", "", "https://www.milanuncios.com/anuncios/{q}.htm"},
    {"Subito", "", "https://www.subito.it/annunci-italia/vendita/usato/?q={q}"},
    {"Marktplaats", "", "https://www.marktplaats.nl/q/{q}/"},
    {"Ricardo", "", "https://www.ricardo.ch/fr/s/{q}/"},
    {"QTH", "", "https://swap.qth.com/search-results.php?keywords={q}"},
    {"HamAds", "", "https://hamads.com/?s={q}"},
}};

struct HomeCountry {
    std::string_view platform;
    std::string_view country;
};

// Written into a listing when the user chose no particular country.
inline constexpr std::array<HomeCountry, 11> PLATFORM_HOME_COUNTRY{{
    {"LeBonCoin", "France"},
    {"Radioamateur-FR", "France"},
    {"Kleinanzeigen", "Allemagne"},
    {"2ememain", "Belgique"},
    {"Milanuncios", "Espagne"},
    {"Subito", "Italie"},
    {"Marktplaats", "Pays-Bas"},
    {"Ricardo", "Suisse"},
    {"eBay", "International"},
    {"QTH", "International"},
    {"HamAds", "International"},
}};

inline constexpr std::string_view DEFAULT_TERMS = "radioamateur occasion";

// The web-index service: DuckDuckGo's HTML results page.
inline constexpr std::string_view WEB_INDEX_URL = "https://html.duckduckgo.com/html/?q=";

}  // namespace quorvane
