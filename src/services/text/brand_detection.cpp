#include <array>

#include "data/catalog.h"
#include "services/text/classify.h"
#include "services/text/normalize.h"

namespace quorvane {

namespace {

const std::array<std::string, BRANDS.size()>& normalized_brand_names() {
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
    const auto& names = normalized_brand_names();
    for (std::size_t i = 0; i < BRANDS.size(); ++i) {
        if (normalized.find(names[i]) != std::string::npos) {
            return std::string(BRANDS[i]);
        }
    }
    return std::string(NO_BRAND);
}

}  // namespace quorvane
