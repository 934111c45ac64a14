/*
 * Harvests the listings of a saved search page and prints each as it is found. The options give
 * the query, the file gives the document, and extract_from_soup passes every listing to a
 * ListingWriter.
 */
#include <iostream>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/filters.h"
#include "cli/listing_formats.h"
#include "cli/options.h"
#include "cli/page_file.h"
#include "services/engine/harvesting.h"

namespace quorvane::cli {

namespace {

constexpr std::int64_t DEFAULT_LIMIT = 35;

constexpr std::array OPTIONS{
    required(PAGE_PLATFORM_OPTION),
    required(PAGE_URL_OPTION),
    TERMS_OPTION,
    ZONE_OPTION,
    BRAND_OPTION,
    TYPE_OPTION,
    OptionSpec{"limit", "N", ValueKind::limit, "most listings to keep (default 35)"},
    CHARSET_OPTION,
    FORMAT_OPTION,
};

int run_extract(const Options& options) {
    PlatformQuery query = platform_query_from(options);
    // Replaces the 0 that platform_query_from leaves as the limit.
    query.limit = static_cast<int>(options.integer("limit").value_or(DEFAULT_LIMIT));
    int status = 0;
    auto page = read_page_file(options, status);
    if (!page) {
        return status;
    }
    const HtmlDocument soup(*page);
    // Frees the page text before the harvest, so that a large page is not held twice.
    page.reset();  // the document keeps a copy of its own
    // Written as they come rather than held: a large page gives hundreds of thousands.
    ListingWriter writer(std::cout, options.value_or("format", DEFAULT_LISTING_FORMAT));
    extract_from_soup(query, options.value_or("url", ""), soup,
                      [&writer](Listing&& listing) { writer.add(listing); });
    // Needed after the last listing: the table format prints nothing before it, as its column
    // widths depend on all rows.
    writer.finish();
    return 0;
}

}  // namespace

const Command EXTRACT_COMMAND{
    .name = "extract",
    .summary = "harvest the listings of a saved search page",
    .options = OPTIONS,
    .operands = "FILE",
    .operand_count = 1,
    .run = run_extract,
};

}  // namespace quorvane::cli
