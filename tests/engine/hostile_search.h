#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "services/engine/search_engine.h"

// A whole search against a hostile eBay beside a well-behaved Subito, on the fake web.
namespace quorvane::testing {

inline constexpr const char* HOSTILE_HOST = "www.ebay.it";
inline constexpr const char* HOSTILE_SEARCH_PATH = "/sch/i.html";

// One hostile scenario: the routes of www.ebay.it (its search page first) and keys merged into
// the scenario (untrusted_hosts, default, ...).
struct HostileCase {
    std::string name;
    nlohmann::json ebay_routes;
    nlohmann::json scenario_keys = nlohmann::json::object();
    // eBay's status once the search has ended; its listings must then be `ebay_urls`, and the
    // error lines of the search start with `ebay_errors`, in order.
    std::string ebay_status = "0 annonce exploitable";
    std::vector<std::string> ebay_urls = {};
    std::vector<std::string> ebay_errors = {"eBay: accès direct impossible (",
                                            "eBay: index web impossible ("};
};

// The route of eBay's search page with this answer (status, body, and so on).
nlohmann::json search_route(nlohmann::json answer);

// Test names and failure messages show a case by its name.
void PrintTo(const HostileCase& hostile, std::ostream* out);

// A results page of eBay with one priced ad per path.
std::string ebay_page(const std::vector<std::string>& ad_paths, const std::string& head = "");
std::string ebay_ad_url(const std::string& path);

// Runs a search with zone Italie (Subito and eBay) and checks that it returned with one final
// outcome per platform, Subito's listings exact and eBay's outcome as the case says. The
// requests get short idle times and deadlines, so every hostile answer ends quickly.
void expect_contained(const HostileCase& hostile);

}  // namespace quorvane::testing
