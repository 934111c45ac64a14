#include "services/engine/search_engine.h"

#include <algorithm>

#include "services/engine/planning.h"

namespace quorvane {

SearchEngine::SearchEngine() : SearchEngine(EngineSettings{}) {}

SearchEngine::SearchEngine(EngineSettings settings)
    : settings_(std::move(settings)), session(settings_.http) {}

StatusEntries SearchEngine::status_snapshot() const {
    std::lock_guard lock(state_lock);
    return platform_status;
}

std::vector<std::string> SearchEngine::errors_snapshot() const {
    std::lock_guard lock(state_lock);
    return last_errors;
}

LinkEntries SearchEngine::links_snapshot() const {
    std::lock_guard lock(state_lock);
    return search_links;
}

std::vector<Listing> SearchEngine::results_snapshot() const {
    std::lock_guard lock(state_lock);
    return last_results;
}

std::string SearchEngine::build_terms(const std::string& query, const std::string& brand,
                                      const std::string& type) {
    return quorvane::build_terms(query, brand, type);
}

std::vector<std::string> SearchEngine::_platforms_for(const std::string& platform,
                                                      const std::string& zone) {
    return platforms_for(platform, zone);
}

std::string SearchEngine::_search_url(const std::string& platform, const std::string& terms,
                                      const std::string& zone) {
    return search_url(platform, terms, zone);
}

std::string SearchEngine::_country_for(const std::string& platform, const std::string& zone) {
    return country_for(platform, zone);
}

std::vector<Listing> SearchEngine::_fetch_platform(const PlatformQuery& query) {
    return _fetch_platform(query, plan_platform(query));
}

std::vector<Listing> SearchEngine::_fetch_platform_direct(const PlatformQuery& query) {
    return _fetch_platform_direct(query, plan_platform(query));
}

std::vector<Listing> SearchEngine::_fetch_platform_via_web_index(const PlatformQuery& query) {
    return _fetch_platform_via_web_index(query, plan_platform(query));
}

void SearchEngine::cancel() {
    session.cancel();
}

void SearchEngine::_set_status(const std::string& platform, const std::string& status) {
    std::lock_guard lock(state_lock);
    const auto entry = std::find_if(platform_status.begin(), platform_status.end(),
                                    [&](const auto& item) { return item.first == platform; });
    if (entry == platform_status.end()) {
        platform_status.emplace_back(platform, status);
    } else {
        entry->second = status;
    }
}

void SearchEngine::_add_error(const std::string& line) {
    std::lock_guard lock(state_lock);
    last_errors.push_back(line);
}

void SearchEngine::_add_link(const std::string& label, const std::string& url) {
    std::lock_guard lock(state_lock);
    search_links.emplace_back(label, url);
}

}  // namespace quorvane
