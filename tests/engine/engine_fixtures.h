#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/engine/search_engine.h"
#include "support/fake_web.h"

// Small pages and scenario routes for the engine tests against the fake web.
namespace quorvane::testing {

// Host of the web index that the fallback queries.
inline constexpr const char* INDEX_HOST = "html.duckduckgo.com";

// The URLs of the listings, in order.
std::vector<std::string> urls_of(const std::vector<Listing>& listings);

// One ad of a results page: a block holding the link, its title and its price.
std::string ad_item(const std::string& href, const std::string& title, int price);

// A page with the given body content.
std::string page(const std::string& body, const std::string& head = "");

// A web-index results page whose links are redirect links to the given targets.
std::string index_page(const std::vector<std::string>& targets);

// A scenario of these routes; every other request gets a 404.
nlohmann::json scenario(nlohmann::json routes);

nlohmann::json route(const std::string& host, const std::string& path, const std::string& body);

// Settings that go through the fake web with short time-outs, so failures come quickly.
EngineSettings engine_settings(const FakeWeb& web);

// The requests logged for one host (and path, when given), in order.
std::vector<nlohmann::json> requests_to(const FakeWeb& web, const std::string& host,
                                        const std::string& path = "");

}  // namespace quorvane::testing
