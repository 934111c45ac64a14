#include "services/engine/search_log.h"

#include <algorithm>

namespace quorvane {

void SearchLog::clear() {
    std::lock_guard lock(lock_);
    errors_.clear();
    links_.clear();
    page_statuses_.clear();
    statuses_.clear();
}

void SearchLog::set_status(const std::string& platform, const std::string& status) {
    std::lock_guard lock(lock_);
    const auto entry = std::find_if(statuses_.begin(), statuses_.end(),
                                    [&](const auto& item) { return item.first == platform; });
    if (entry == statuses_.end()) {
        statuses_.emplace_back(platform, status);
    } else {
        entry->second = status;
    }
}

void SearchLog::add_error(const std::string& line) {
    std::lock_guard lock(lock_);
    errors_.push_back(line);
}

void SearchLog::add_link(const std::string& label, const std::string& url) {
    std::lock_guard lock(lock_);
    links_.emplace_back(label, url);
}

void SearchLog::add_page_status(const std::string& platform, long status) {
    std::lock_guard lock(lock_);
    page_statuses_.emplace_back(platform, status);
}

StatusEntries SearchLog::statuses() const {
    std::lock_guard lock(lock_);
    return statuses_;
}

std::vector<std::string> SearchLog::errors() const {
    std::lock_guard lock(lock_);
    return errors_;
}

LinkEntries SearchLog::links() const {
    std::lock_guard lock(lock_);
    return links_;
}

PageStatuses SearchLog::page_statuses() const {
    std::lock_guard lock(lock_);
    return page_statuses_;
}

}  // namespace quorvane
