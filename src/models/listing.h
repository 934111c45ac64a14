#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorvane {

// One classified ad accepted by the search engine. A plain value: made once, never changed,
// copied or shared read-only between threads. Two listings of the same ad are recognised by
// their listing key (see services/engine/listing_key.h), never by equality.
//
// Prices are whole euros in 64 bits; a price that does not fit is treated as no price (0)
// where it is read from text, so every stored price is exact.
struct Listing {
    std::string title;
    std::string brand;
    std::string model;
    std::string type;
    std::int64_t price = 0;
    std::string currency;
    std::string country;
    std::string platform;
    std::string state;
    std::string url;
    std::string date;  // ISO 8601 calendar date of the harvest, e.g. 2026-12-20
    std::int64_t score = 0;

    // The ten cells of the results table: title, brand, model, type, "price currency", country,
    // platform, state, date, url. The score is not shown.
    std::array<std::string, 10> as_row() const;

    friend bool operator==(const Listing&, const Listing&) = default;
};

}  // namespace quorvane
