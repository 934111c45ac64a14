#include <iostream>

#include "cli/commands.h"
#include "cli/filters.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "cli/page_file.h"
#include "services/engine/search_engine.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view SYNOPSIS =
    "extract --platform P --url URL [--terms T] [--zone Z] [--brand B] [--type T] [--limit N] "
    "[--charset NAME] FILE";
constexpr std::int64_t DEFAULT_LIMIT = 35;

}  // namespace

int run_extract(std::span<const std::string> args) {
    const auto options = Options::parse(
        args, {"platform", "url", "terms", "zone", "brand", "type", "limit", "charset"}, 1);
    if (!options || !options->has("platform") || !options->has("url")) {
        return usage(SYNOPSIS);
    }
    bool bad = false;
    const std::int64_t limit = options->integer("limit", bad).value_or(DEFAULT_LIMIT);
    auto query = platform_query_from(*options);
    if (bad || !query || limit < 1 || limit > std::numeric_limits<int>::max()) {
        return usage(SYNOPSIS);
    }
    query->limit = static_cast<int>(limit);
    int status = 0;
    const auto page = read_page_file(*options, status);
    if (!page) {
        return status;
    }
    const HtmlDocument soup(*page);
    const auto listings =
        SearchEngine::_extract_from_soup(*query, options->value_or("url", ""), soup);
    for (const Listing& listing : listings) {
        std::cout << json_line(listing_json(listing)) << '\n';
    }
    return 0;
}

}  // namespace quorvane::cli
