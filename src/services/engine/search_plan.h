#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Figures and texts of a search's plan that follow from its arguments alone.
namespace quorvane {

// Whether a zone value stands for no particular country.
bool is_no_country(std::string_view zone);

// 35 when one platform was chosen (anything but "Toutes", the empty text included), else 12.
int search_limit(std::string_view platform);

// The web-index fallback's limit: the larger of 6 and half the search limit.
int fallback_limit(int search_limit);

// Threads for a plan of that many platforms: at least 1, at most 8.
std::size_t pool_size(std::size_t plan_size);

// The web-index query text: terms, zone, " prix € (" and the site filter over the first two
// domains of the platform; empty for a platform without domains.
std::string web_index_query(std::string_view platform, std::string_view terms,
                            std::string_view zone);

// The web-index request URL for a query text.
std::string web_index_url(std::string_view query);

}  // namespace quorvane
