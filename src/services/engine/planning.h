#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/engine/platform_query.h"
#include "services/engine/search_plan.h"
#include "services/engine/search_request.h"

// How a search's request turns into its plan: figures and texts that follow from the
// request alone.
namespace quorvane {

// The plan of a search, with one PlatformPlan per platform queried.
SearchPlan plan_search(const SearchRequest& request);

// The plan of one platform's work, its fallback limit following from query.limit.
PlatformPlan plan_platform(const PlatformQuery& query);

// The query, then the brand unless the query names it already, then the type when the query
// is shorter than three characters; "radioamateur occasion" when all are absent.
std::string build_terms(std::string_view query, std::string_view brand, std::string_view type);

// The chosen platform alone, else the platforms planned for the zone, else all of them.
std::vector<std::string> platforms_for(std::string_view platform, std::string_view zone);

// The platform's search page for the terms, with the template of the zone if it has one;
// empty for a platform without a search page.
std::string search_url(std::string_view platform, std::string_view terms, std::string_view zone);

// The country written into a platform's listings: the zone when it names a country, else the
// platform's home country, else "Non précisé".
std::string country_for(std::string_view platform, std::string_view zone);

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
