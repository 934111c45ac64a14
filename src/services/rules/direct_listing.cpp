#include <span>

#include "services/net/url.h"
#include "services/rules/acceptance.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

struct PlatformFragments {
    std::string_view platform;
    std::span<const std::string_view> fragments;
};

// A URL that holds any of these, anywhere, is never an ad link.
constexpr std::string_view BAD_URL_BITS[]{
    "/help",  "/contact", "/login",  "/signin",   "/privacy",   "/cookies",
    "/terms", "facebook", "twitter", "pinterest", "google.com",
};

// Hosts under which each platform's ad pages live. eBay's order matters: the web-index
// fallback searches the first two only.
constexpr std::string_view EBAY_DOMAINS[]{
    "ebay.fr", "ebay.de", "ebay.es", "ebay.it", "ebay.co.uk", "befr.ebay.be", "ebay.com",
};
constexpr std::string_view LEBONCOIN_DOMAINS[]{"leboncoin.fr"};
constexpr std::string_view RADIOAMATEUR_FR_DOMAINS[]{"radioamateur.org"};
constexpr std::string_view KLEINANZEIGEN_DOMAINS[]{"kleinanzeigen.de"};
constexpr std::string_view DEUXIEMEMAIN_DOMAINS[]{"2ememain.be"};
constexpr std::string_view MILANUNCIOS_DOMAINS[]{"milanuncios.com"};
constexpr std::string_view SUBITO_DOMAINS[]{"subito.it"};
constexpr std::string_view MARKTPLAATS_DOMAINS[]{"marktplaats.nl"};
constexpr std::string_view RICARDO_DOMAINS[]{"ricardo.ch"};
constexpr std::string_view QTH_DOMAINS[]{"swap.qth.com"};
constexpr std::string_view HAMADS_DOMAINS[]{"hamads.com"};

constexpr PlatformFragments PLATFORM_DOMAINS[]{
    {"eBay", EBAY_DOMAINS},
    {"LeBonCoin", LEBONCOIN_DOMAINS},
    {"Radioamateur-FR", RADIOAMATEUR_FR_DOMAINS},
    {"Kleinanzeigen", KLEINANZEIGEN_DOMAINS},
    {"2ememain", DEUXIEMEMAIN_DOMAINS},
    {"Milanuncios", MILANUNCIOS_DOMAINS},
    {"Subito", SUBITO_DOMAINS},
    {"Marktplaats", MARKTPLAATS_DOMAINS},
    {"Ricardo", RICARDO_DOMAINS},
    {"QTH", QTH_DOMAINS},
    {"HamAds", HAMADS_DOMAINS},
};

// URL fragments that mark the page of a single ad.
constexpr std::string_view EBAY_PATTERNS[]{"/itm/"};
constexpr std::string_view LEBONCOIN_PATTERNS[]{"/ad/", "/offre/"};
constexpr std::string_view RADIOAMATEUR_FR_PATTERNS[]{"annonce", "annonces"};
constexpr std::string_view KLEINANZEIGEN_PATTERNS[]{"/s-anzeige/"};
constexpr std::string_view DEUXIEMEMAIN_PATTERNS[]{"/v/"};
constexpr std::string_view MILANUNCIOS_PATTERNS[]{".htm"};
constexpr std::string_view SUBITO_PATTERNS[]{".htm", "/vi/"};
constexpr std::string_view MARKTPLAATS_PATTERNS[]{"/v/"};
constexpr std::string_view RICARDO_PATTERNS[]{"/a/"};
constexpr std::string_view QTH_PATTERNS[]{"view_ad.php", "classified"};
constexpr std::string_view HAMADS_PATTERNS[]{"/ads/", "/ad/"};

constexpr PlatformFragments DIRECT_PATTERNS[]{
    {"eBay", EBAY_PATTERNS},
    {"LeBonCoin", LEBONCOIN_PATTERNS},
    {"Radioamateur-FR", RADIOAMATEUR_FR_PATTERNS},
    {"Kleinanzeigen", KLEINANZEIGEN_PATTERNS},
    {"2ememain", DEUXIEMEMAIN_PATTERNS},
    {"Milanuncios", MILANUNCIOS_PATTERNS},
    {"Subito", SUBITO_PATTERNS},
    {"Marktplaats", MARKTPLAATS_PATTERNS},
    {"Ricardo", RICARDO_PATTERNS},
    {"QTH", QTH_PATTERNS},
    {"HamAds", HAMADS_PATTERNS},
};

// A label without an entry reads as an empty list.
std::span<const std::string_view> fragments_of(std::span<const PlatformFragments> table,
                                               std::string_view platform) {
    for (const PlatformFragments& entry : table) {
        if (entry.platform == platform) {
            return entry.fragments;
        }
    }
    return {};
}

bool contains_any(std::string_view text, std::span<const std::string_view> fragments) {
    for (std::string_view fragment : fragments) {
        if (text.find(fragment) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::span<const std::string_view> platform_domains(std::string_view platform) {
    return fragments_of(PLATFORM_DOMAINS, platform);
}

bool likely_direct_listing(std::string_view platform, std::string_view url) {
    // The scheme is checked as written: "HTTPS://" does not count.
    if (!url.starts_with("http")) {
        return false;
    }
    const std::string lowered = to_lower(url);
    if (contains_any(lowered, BAD_URL_BITS)) {
        return false;
    }
    const auto domains = platform_domains(platform);
    if (!domains.empty() && !contains_any(to_lower(host_part(url)), domains)) {
        return false;
    }
    // The fragments are lower case already.
    return contains_any(lowered, fragments_of(DIRECT_PATTERNS, platform));
}

}  // namespace quorvane
