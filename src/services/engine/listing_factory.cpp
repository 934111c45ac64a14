/*
 * Builds a Listing from a link, a title, a block of text, a platform and a zone. make_listing
 * looks for a price first and stops with nullopt when there is none, so classification runs only
 * for ads that will be kept. It then passes both results to make_listing_with_price, which a
 * caller that already holds them can use directly.
 */
#include "services/engine/listing_factory.h"

#include <ctime>

#include "services/engine/planning.h"
#include "services/text/classify.h"
#include "services/text/price.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

constexpr std::size_t MAX_TITLE_LENGTH = 180;
constexpr std::string_view EURO = "€";
constexpr std::string_view REAL_AD = "Annonce réelle";
constexpr std::int64_t HARVEST_SCORE = 100;

}  // namespace

std::string today_iso_date() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Eight digits and two hyphens make ten characters; the eleventh byte holds the terminating
    // null.
    char text[11];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

Classification classify(std::string_view title, std::string_view block_text) {
    std::string described(title);
    // The space keeps the title's last word and the block's first from running together.
    described += ' ';
    described += block_text;
    return {detect_brand(described), detect_model(described), detect_type(described)};
}

Listing make_listing_with_price(std::string_view platform, std::string_view link,
                                std::string_view title, std::string_view block_text,
                                std::string_view zone, std::int64_t price,
                                Classification classification) {
    Listing listing;
    // An empty title gives way to the block text, so the listing still has something to show;
    // either one is cut to 180.
    listing.title =
        std::string(first_code_points(title.empty() ? block_text : title, MAX_TITLE_LENGTH));
    listing.brand = std::move(classification.brand);
    listing.model = std::move(classification.model);
    listing.type = std::move(classification.type);
    listing.price = price;
    listing.currency = EURO;
    listing.country = country_for(platform, zone);
    listing.platform = platform;
    listing.state = REAL_AD;
    listing.url = link;
    listing.date = today_iso_date();
    listing.score = HARVEST_SCORE;
    return listing;
}

std::optional<Listing> make_listing(const std::string& platform, const std::string& link,
                                    const std::string& title, const std::string& block_text,
                                    const std::string& zone) {
    const std::int64_t price = extract_price(block_text + " " + title);
    // Zero and negative results count as no price, which upholds the positive price that
    // make_listing_with_price expects.
    if (price <= 0) {
        return std::nullopt;
    }
    return make_listing_with_price(platform, link, title, block_text, zone, price,
                                   classify(title, block_text));
}

}  // namespace quorvane
