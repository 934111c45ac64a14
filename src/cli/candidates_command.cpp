#include <iostream>

#include "cli/commands.h"
#include "cli/filters.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "cli/page_file.h"
#include "services/engine/planning.h"
#include "services/engine/web_index.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view SYNOPSIS =
    "candidates --platform P [--terms T] [--zone Z] [--charset NAME] FILE";

}  // namespace

// One JSON string per line: the candidate links in page order, duplicates kept.
int run_candidates(std::span<const std::string> args) {
    const auto options = Options::parse(args, {"platform", "terms", "zone", "charset"}, 1);
    const auto query = options ? platform_query_from(*options) : std::nullopt;
    if (!query || !options->has("platform")) {
        return usage(SYNOPSIS);
    }
    int status = 0;
    const auto page = read_page_file(*options, status);
    if (!page) {
        return status;
    }
    const std::string request_url =
        web_index_url(web_index_query(query->platform, query->terms, query->zone));
    const HtmlDocument results_page(*page);
    for (const std::string& candidate :
         web_index_candidates(query->platform, request_url, results_page)) {
        std::cout << json_line(candidate) << '\n';
    }
    return 0;
}

}  // namespace quorvane::cli
