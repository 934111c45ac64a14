#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "models/listing.h"

namespace quorvane {

// The five counters of the statistics strip, in display order:
// annonces, marques, types, pays, plateformes.
using Stats = std::vector<std::pair<std::string, std::int64_t>>;

// The listings, and the distinct detected brands, types, countries and platforms among them.
Stats listing_stats(const std::vector<Listing>& listings);

}  // namespace quorvane
