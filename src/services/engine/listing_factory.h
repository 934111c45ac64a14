#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "models/listing.h"

namespace quorvane {

// Today's local date as year-month-day, ten characters.
std::string today_iso_date();

// What detect_brand, detect_model and detect_type give on a listing's "title, space, block".
struct Classification {
    std::string brand;
    std::string model;
    std::string type;
};

Classification classify(std::string_view title, std::string_view block_text);

// The listing of an accepted link whose price (positive) and classification are known.
Listing make_listing_with_price(std::string_view platform, std::string_view link,
                                std::string_view title, std::string_view block_text,
                                std::string_view zone, std::int64_t price,
                                Classification classification);

// The listing of an accepted link, priced from its block text then its title; nullopt when
// they hold no price.
std::optional<Listing> make_listing(const std::string& platform, const std::string& link,
                                    const std::string& title, const std::string& block_text,
                                    const std::string& zone);

}  // namespace quorvane
