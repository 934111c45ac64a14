/*
 * Reduces a URL to the text that stands for its ad, so that "site/ad/?ref=1" and "site/ad" give
 * the same key.
 */
#include "services/engine/listing_key.h"

#include <algorithm>
#include <cctype>

namespace quorvane {

namespace {

bool ends_with_php(std::string_view text) {
    constexpr std::string_view PHP = ".php";
    if (text.size() < PHP.size()) {
        return false;
    }
    return std::equal(PHP.begin(), PHP.end(), text.end() - PHP.size(), [](char a, char b) {
        // Only the URL's side is lowered, since PHP is already lower case.
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

std::string listing_key(std::string_view url) {
    const std::size_t query_start = url.find('?');
    std::string_view key = url.substr(0, query_start);
    if (query_start != std::string_view::npos && ends_with_php(key)) {
        // "view.PHP?id=4#top" becomes "view.PHP?id=4", so ads that differ only in their query keep
        // separate keys.
        key = url.substr(0, url.find('#', query_start));
    }
    while (!key.empty() && key.back() == '/') {
        key.remove_suffix(1);
    }
    return std::string(key);
}

}  // namespace quorvane
