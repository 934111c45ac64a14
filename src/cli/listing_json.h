#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "models/listing.h"

namespace quorvane::cli {

// A listing as one JSON object with its twelve fields, in the record's order.
nlohmann::ordered_json listing_json(const Listing& listing);

// json_line(listing_json(listing)), written without building the JSON value: the extraction
// writes one such line per ad.
std::string listing_json_line(const Listing& listing);

// One compact line of JSON; invalid UTF-8 is written as U+FFFD rather than failing.
std::string json_line(const nlohmann::ordered_json& value);

}  // namespace quorvane::cli
