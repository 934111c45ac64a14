/*
 * Copies a listing's fields into display strings.
 */
#include "models/listing.h"

namespace quorvane {

// A missing price still prints, as 0 before the currency.
std::array<std::string, 10> Listing::as_row() const {
    return {title,   brand,    model, type, std::to_string(price) + " " + currency,
            country, platform, state, date, url};
}

}  // namespace quorvane
