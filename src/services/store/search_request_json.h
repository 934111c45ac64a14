#pragma once

#include <optional>
#include <string>

#include "services/engine/search_request.h"

namespace quorvane {

// The filters of a saved search as one JSON object, as the store keeps them.
std::string search_request_to_json(const SearchRequest& request);
// Keys that are absent take their default; nullopt for text that is not such an object.
std::optional<SearchRequest> search_request_from_json(const std::string& text);

}  // namespace quorvane
