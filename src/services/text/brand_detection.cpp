/*
 * Finds the first brand, in the order of BRANDS, that a text contains, and returns its original
 * spelling. The search compares normalised names, while the position found indexes BRANDS itself,
 * so both lists must keep the same order.
 */
#include <array>

#include "data/catalog.h"
#include "services/text/classify.h"
#include "services/text/normalize.h"
#include "services/text/normalized_search.h"

namespace quorvane {

namespace {

const std::array<std::string, BRANDS.size()>& normalized_brand_names() {
    // Normalised once, on first use; C++ makes this initialisation thread-safe.
    static const std::array<std::string, BRANDS.size()> names = [] {
        std::array<std::string, BRANDS.size()> result;
        for (std::size_t i = 0; i < BRANDS.size(); ++i) {
            result[i] = normalize(BRANDS[i]);
        }
        return result;
    }();
    return names;
}

}  // namespace

std::string detect_brand(std::string_view text) {
    const std::string normalized = normalize(text);
    return detect_brand_by([&normalized](std::string_view name) {
        return normalized.find(name) != std::string::npos;
    });
}

std::string detect_brand_by(const std::function<bool(std::string_view name)>& contains) {
    const auto& names = normalized_brand_names();
    for (std::size_t i = 0; i < BRANDS.size(); ++i) {
        if (contains(names[i])) {
            return std::string(BRANDS[i]);
        }
    }
    return std::string(NO_BRAND);
}

std::string detect_brand_in(const NormalizedSearch& search, std::size_t at) {
    // Turns a keyword place into a brand index: with `at` 40, a first find at 42 gives BRANDS[2].
    // An index outside BRANDS gives NO_BRAND.
    const std::size_t found = search.first_found(at, at + BRANDS.size()) - at;
    return std::string(found < BRANDS.size() ? BRANDS[found] : NO_BRAND);
}

std::vector<std::string> brand_keywords() {
    const auto& names = normalized_brand_names();
    return {names.begin(), names.end()};
}

}  // namespace quorvane
