#include "cli/listing_json.h"

namespace quorvane::cli {

nlohmann::ordered_json listing_json(const Listing& listing) {
    return {
        {"title", listing.title},     {"brand", listing.brand},
        {"model", listing.model},     {"type", listing.type},
        {"price", listing.price},     {"currency", listing.currency},
        {"country", listing.country}, {"platform", listing.platform},
        {"state", listing.state},     {"url", listing.url},
        {"date", listing.date},       {"score", listing.score},
    };
}

std::string json_line(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace quorvane::cli
