/*
 * Prints the ad links that the web-index step finds in a saved results page. The page is loaded,
 * the address of the search is rebuilt from the options, and both go to web_index_candidates.
 */
#include <iostream>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/filters.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "cli/page_file.h"
#include "services/engine/planning.h"
#include "services/engine/web_index.h"

namespace quorvane::cli {

namespace {

constexpr std::array OPTIONS{
    required(PAGE_PLATFORM_OPTION),
    TERMS_OPTION,
    ZONE_OPTION,
    CHARSET_OPTION,
};

// One JSON string per line: the candidate links in page order, duplicates kept.
int run_candidates(const Options& options) {
    int status = 0;
    const auto page = read_page_file(options, status);
    if (!page) {
        return status;
    }
    const PlatformQuery query = platform_query_from(options);
    // There is no --url option here: the address depends on platform, terms and zone, so these
    // should be the ones the page was saved with.
    const std::string request_url =
        web_index_url(web_index_query(query.platform, query.terms, query.zone));
    const HtmlDocument results_page(*page);
    // A page without candidates prints nothing and still exits with 0.
    for (const std::string& candidate :
         web_index_candidates(query.platform, request_url, results_page)) {
        std::cout << json_line(candidate) << '\n';
    }
    return 0;
}

}  // namespace

const Command CANDIDATES_COMMAND{
    .name = "candidates",
    .summary = "list the ad links of a saved web-index results page",
    .options = OPTIONS,
    .operands = "FILE",
    .operand_count = 1,
    .run = run_candidates,
};

}  // namespace quorvane::cli
