/*
 * Turns a search's filters into one JSON object and back. Reading is lenient about absent keys but
 * strict about types: one value of the wrong type makes the whole text unusable.
 */
#include "services/store/search_request_json.h"

#include <nlohmann/json.hpp>

namespace quorvane {

namespace {

nlohmann::ordered_json optional_number(const std::optional<std::int64_t>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string search_request_to_json(const SearchRequest& request) {
    const nlohmann::ordered_json object = {
        {"query", request.query},
        {"brand", request.brand},
        {"zone", request.zone},
        {"platform", request.platform},
        {"type", request.type},
        {"price_min", optional_number(request.price_min)},
        {"price_max", optional_number(request.price_max)},
        {"exclude", request.exclude},
    };
    // One line without indentation, with UTF-8 left unescaped. Invalid UTF-8 becomes U+FFFD; the
    // library's default handler would throw instead.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<SearchRequest> search_request_from_json(const std::string& text) {
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the next test.
    const auto object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object()) {
        return std::nullopt;
    }
    SearchRequest request;
    try {
        const auto text_of = [&object](const char* key, std::string& field) {
            if (object.contains(key)) {
                field = object.at(key).get<std::string>();
            }
        };
        const auto number_of = [&object](const char* key, std::optional<std::int64_t>& field) {
            // null is what the writer stores for an unset price, so it leaves the field at its
            // default. In a text field, null is a type error.
            if (object.contains(key) && !object.at(key).is_null()) {
                field = object.at(key).get<std::int64_t>();
            }
        };
        text_of("query", request.query);
        text_of("brand", request.brand);
        text_of("zone", request.zone);
        text_of("platform", request.platform);
        text_of("type", request.type);
        number_of("price_min", request.price_min);
        number_of("price_max", request.price_max);
        if (object.contains("exclude")) {
            // Anything but an array of strings throws here, even if a single element is at fault.
            request.exclude = object.at("exclude").get<std::vector<std::string>>();
        }
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return request;
}

}  // namespace quorvane
