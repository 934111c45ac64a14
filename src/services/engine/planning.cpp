/*
 * Works out what a search will ask, and where, without sending anything. plan_search settles the
 * terms, the platform labels and the limit once, then has plan_platform derive each platform's
 * page URL, index query, fallback limit and country from them. The smaller functions also stand
 * alone, and SearchEngine::search calls several of them directly, so a change to one affects both
 * the plan and the real search. Platform facts come from the platform table, and no function here
 * keeps state between calls.
 */
#include "services/engine/planning.h"

#include <algorithm>
#include <span>

#include "data/catalog.h"
#include "data/platforms.h"
#include "services/engine/planning_tables.h"
#include "services/net/url.h"
#include "services/rules/acceptance.h"
#include "services/text/normalize.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

constexpr std::string_view TERMS_PLACEHOLDER = "{q}";
constexpr int DIRECT_LIMIT_ONE_PLATFORM = 35;
constexpr int DIRECT_LIMIT_ALL_PLATFORMS = 12;
constexpr int MIN_FALLBACK_LIMIT = 6;
constexpr std::size_t MAX_POOL_SIZE = 8;
constexpr std::size_t INDEX_SITE_COUNT = 2;
// A query shorter than this names too little for the type to be left out of the terms.
constexpr std::size_t MIN_QUERY_WITHOUT_TYPE = 3;

std::string_view search_url_template(std::string_view platform, std::string_view zone) {
    const Platform* row = find_platform(platform);
    if (row == nullptr) {
        return {};
    }
    for (const ZoneSearchUrl& entry : row->zone_search_urls) {
        // Entries with an empty zone are passed over, so an empty requested zone cannot match one
        // and falls through to the general URL.
        if (!entry.zone.empty() && entry.zone == zone) {
            return entry.url;
        }
    }
    return row->search_url;
}

bool listed(std::span<const std::string_view> zones, std::string_view zone) {
    return std::find(zones.begin(), zones.end(), zone) != zones.end();
}

}  // namespace

int search_limit(std::string_view platform) {
    return platform == ANY_PLATFORM ? DIRECT_LIMIT_ALL_PLATFORMS : DIRECT_LIMIT_ONE_PLATFORM;
}

int fallback_limit(int search_limit) {
    // Integer division: a limit of 35 gives 17, while 12 gives 6, which equals the minimum.
    return std::max(MIN_FALLBACK_LIMIT, search_limit / 2);
}

std::size_t pool_size(std::size_t plan_size) {
    // An empty plan still gets one thread, since a count of zero is raised to 1; a plan of 20
    // platforms gets 8, and the rest of its tasks wait their turn.
    return std::clamp<std::size_t>(plan_size, 1, MAX_POOL_SIZE);
}

std::string web_index_query(std::string_view platform, std::string_view terms,
                            std::string_view zone) {
    const auto domains = platform_domains(platform);
    if (domains.empty()) {
        return {};
    }
    std::string query(terms);
    query += ' ';
    if (!is_no_country(zone)) {
        query += zone;
    }
    query += " prix € (";
    // For terms "abc", a zone "France" and domains a.fr, b.fr and c.fr, the query reads "abc
    // France prix € (site:a.fr OR site:b.fr)"; the third domain is left out.
    const std::size_t sites = std::min(domains.size(), INDEX_SITE_COUNT);
    for (std::size_t i = 0; i < sites; ++i) {
        if (i > 0) {
            query += " OR ";
        }
        query += "site:";
        query += domains[i];
    }
    query += ')';
    return query;
}

std::string web_index_url(std::string_view query) {
    return std::string(WEB_INDEX_URL) + form_encode(query);
}

// Parts are gathered in a fixed order and joined with single spaces. With query "ab", brand "Cde"
// and type "Fgh" the terms are "ab Cde Fgh"; with query "abc" the type is dropped, giving "abc
// Cde".
std::string build_terms(std::string_view query, std::string_view brand, std::string_view type) {
    std::vector<std::string> parts;
    const std::string_view trimmed = trim(query);
    if (!trimmed.empty()) {
        parts.emplace_back(trimmed);
    }
    if (!brand.empty() && brand != ANY_BRAND) {
        std::string so_far;
        for (const std::string& part : parts) {
            so_far += so_far.empty() ? part : " " + part;
        }
        // Both sides are normalised, so a brand written differently in the query can still be
        // recognised and is not repeated. It is a substring test, so a brand found inside a longer
        // word counts as named.
        if (normalize(so_far).find(normalize(brand)) == std::string::npos) {
            parts.emplace_back(brand);
        }
    }
    // The length is that of the trimmed query in code points, so surrounding spaces do not count
    // and an accented letter need not count double. An empty query has length 0 and therefore lets
    // the type in.
    if (!type.empty() && type != ANY_TYPE && code_point_length(trimmed) < MIN_QUERY_WITHOUT_TYPE) {
        parts.emplace_back(type);
    }
    if (parts.empty()) {
        return std::string(DEFAULT_TERMS);
    }
    std::string terms = parts.front();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        terms += ' ';
        terms += parts[i];
    }
    return terms;
}

std::vector<std::string> platforms_for(std::string_view platform, std::string_view zone) {
    if (!platform.empty() && platform != ANY_PLATFORM) {
        // An explicit choice is returned as it is, without checking the zone or whether the table
        // knows the platform.
        return {std::string(platform)};
    }
    // The zone's own platforms, then those that serve it from elsewhere; INTERNATIONAL is
    // nobody's zone.
    std::vector<std::string> labels;
    for (const Platform& row : PLATFORM_TABLE) {
        // Home platforms are collected in a pass of their own so that they come first, whatever
        // the table's order.
        if (row.home_country == zone && zone != INTERNATIONAL) {
            labels.emplace_back(row.label);
        }
    }
    for (const Platform& row : PLATFORM_TABLE) {
        // INTERNATIONAL is not ruled out here, so platforms that list it among the zones they
        // serve are planned for it.
        if (listed(used_entries(row.also_serves), zone)) {
            labels.emplace_back(row.label);
        }
    }
    // A zone that no platform covers widens the search to the whole list instead of leaving it
    // empty.
    if (labels.empty()) {
        return {PLATFORMS.begin(), PLATFORMS.end()};
    }
    return labels;
}

std::string search_url(std::string_view platform, std::string_view terms, std::string_view zone) {
    const std::string_view pattern = search_url_template(platform, zone);
    if (pattern.empty()) {
        return {};
    }
    // The encoded terms replace the first placeholder and the text around it is kept:
    // "/s?q={q}&p=1" with terms "abc" gives "/s?q=abc&p=1".
    const std::size_t at = pattern.find(TERMS_PLACEHOLDER);
    std::string url(pattern.substr(0, at));
    url += form_encode(terms);
    url += pattern.substr(at + TERMS_PLACEHOLDER.size());
    return url;
}

std::string country_for(std::string_view platform, std::string_view zone) {
    if (!is_no_country(zone)) {
        return std::string(zone);
    }
    // Without a country in the zone, the platform decides; a label absent from the table gives
    // UNKNOWN_COUNTRY.
    const Platform* row = find_platform(platform);
    return std::string(row != nullptr ? row->home_country : UNKNOWN_COUNTRY);
}

PlatformPlan plan_platform(const PlatformQuery& query) {
    PlatformPlan plan;
    plan.platform = query.platform;
    plan.search_url = search_url(query.platform, query.terms, query.zone);
    plan.index_query = web_index_query(query.platform, query.terms, query.zone);
    // For a platform without domains the query is empty, and index_url then keeps its default
    // value instead of becoming a search for nothing.
    if (!plan.index_query.empty()) {
        plan.index_url = web_index_url(plan.index_query);
    }
    plan.fallback_limit = fallback_limit(query.limit);
    plan.country = country_for(query.platform, query.zone);
    return plan;
}

SearchPlan plan_search(const SearchRequest& request) {
    SearchPlan plan;
    plan.terms = build_terms(request.query, request.brand, request.type);
    plan.labels = platforms_for(request.platform, request.zone);
    // The limit depends on the requested platform, so all the platforms of one plan share it.
    plan.limit = search_limit(request.platform);
    plan.pool_size = pool_size(plan.labels.size());
    for (const std::string& label : plan.labels) {
        plan.platforms.push_back(plan_platform(
            {label, plan.terms, request.zone, request.brand, request.type, plan.limit}));
    }
    return plan;
}

}  // namespace quorvane
