#include <iostream>

#include "cli/commands.h"
#include "cli/filters.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "cli/page_file.h"
#include "services/engine/web_index.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view SYNOPSIS =
    "adpage --platform P --url URL [--terms T] [--zone Z] [--brand B] [--type T] "
    "[--charset NAME] FILE";

nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// One JSON object: what the fallback reads from the ad page and the listing it makes, or null.
int run_adpage(std::span<const std::string> args) {
    const auto options =
        Options::parse(args, {"platform", "url", "terms", "zone", "brand", "type", "charset"}, 1);
    const auto query = options ? platform_query_from(*options) : std::nullopt;
    if (!query || !options->has("platform") || !options->has("url")) {
        return usage(SYNOPSIS);
    }
    int status = 0;
    const auto page = read_page_file(*options, status);
    if (!page) {
        return status;
    }
    const HtmlDocument ad_page(*page);
    const AdPageReading reading = read_ad_page(ad_page);
    const auto listing = listing_from_ad_page(*query, options->value_or("url", ""), reading);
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

}  // namespace quorvane::cli
