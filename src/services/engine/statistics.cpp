/*
 * Counts a list of listings and the distinct values of four of their fields, using one set per
 * field so that repeats count once.
 */
#include "services/engine/statistics.h"

#include <set>

#include "data/catalog.h"

namespace quorvane {

Stats listing_stats(const std::vector<Listing>& listings) {
    std::set<std::string> brands;
    std::set<std::string> types;
    std::set<std::string> countries;
    std::set<std::string> platforms;
    for (const Listing& listing : listings) {
        // NO_BRAND marks a listing without a detected brand, so it is not counted: two listings of
        // one brand and one with NO_BRAND give annonces 3, marques 1.
        if (!listing.brand.empty() && listing.brand != NO_BRAND) {
            brands.insert(listing.brand);
        }
        if (!listing.type.empty()) {
            types.insert(listing.type);
        }
        if (!listing.country.empty()) {
            countries.insert(listing.country);
        }
        if (!listing.platform.empty()) {
            platforms.insert(listing.platform);
        }
    }
    const auto count = [](const auto& items) { return static_cast<std::int64_t>(items.size()); };
    return {
        {"annonces", count(listings)}, {"marques", count(brands)},        {"types", count(types)},
        {"pays", count(countries)},    {"plateformes", count(platforms)},
    };
}

}  // namespace quorvane
