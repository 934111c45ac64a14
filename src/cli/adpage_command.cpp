/*
 * Runs the ad page reading on a saved file and prints both the raw parts it found and the listing
 * made from them, so that a missing or odd listing can be traced to what was read. The page is
 * loaded first, then parsed, read and combined with the search options.
 */
#include <iostream>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/filters.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "cli/page_file.h"
#include "services/engine/web_index.h"

namespace quorvane::cli {

namespace {

constexpr std::array OPTIONS{
    required(PAGE_PLATFORM_OPTION),
    required(PAGE_URL_OPTION),
    TERMS_OPTION,
    ZONE_OPTION,
    BRAND_OPTION,
    TYPE_OPTION,
    CHARSET_OPTION,
};

// Keeps an absent element (null) apart from one that is present but empty ("").
nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

// One JSON object: what the fallback reads from the ad page and the listing it makes, or null.
int run_adpage(const Options& options) {
    int status = 0;
    const auto page = read_page_file(options, status);
    // Without a page, status holds the exit status that read_page_file chose.
    if (!page) {
        return status;
    }
    const HtmlDocument ad_page(*page);
    const AdPageReading reading = read_ad_page(ad_page);
    const auto listing =
        listing_from_ad_page(platform_query_from(options), options.value_or("url", ""), reading);
    // ordered_json prints the keys in the order written here. A page that gives no listing still
    // prints the object, with null, and exits with 0.
    const nlohmann::ordered_json result{
        {"title_element", optional_text(reading.title_element)},
        {"meta_title", optional_text(reading.meta_title)},
        {"title", reading.title},
        {"block_text", reading.block_text},
        {"listing", listing ? listing_json(*listing) : nlohmann::ordered_json(nullptr)},
    };
    std::cout << json_line(result) << '\n';
    return 0;
}

}  // namespace

const Command ADPAGE_COMMAND{
    .name = "adpage",
    .summary = "read a saved ad page as the web-index fallback does",
    .options = OPTIONS,
    .operands = "FILE",
    .operand_count = 1,
    .run = run_adpage,
};

}  // namespace quorvane::cli
