#include "services/engine/search_engine.h"

#include <algorithm>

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

PageStatuses SearchEngine::page_statuses_snapshot() const {
    std::lock_guard lock(state_lock);
    return page_statuses;
}

std::vector<Listing> SearchEngine::results_snapshot() const {
    std::lock_guard lock(state_lock);
    return last_results;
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

void SearchEngine::_add_page_status(const std::string& platform, long status) {
    std::lock_guard lock(state_lock);
    page_statuses.emplace_back(platform, status);
}

}  // namespace quorvane
