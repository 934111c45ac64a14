#include "services/engine/platform_failures.h"

#include <algorithm>
#include <string_view>

#include "services/engine/search_texts.h"

namespace quorvane {

namespace {

bool holds(const std::vector<std::string>& lines, const std::string& line_start) {
    return std::any_of(lines.begin(), lines.end(), [&line_start](const std::string& line) {
        return line.starts_with(line_start);
    });
}

bool requested(const LinkEntries& links, const std::string& label) {
    return std::any_of(links.begin(), links.end(),
                       [&label](const auto& link) { return link.first == label; });
}

// A source answered when it was requested and left no failure line.
bool answered(const std::string& platform, const std::vector<std::string>& errors,
              const LinkEntries& links) {
    const std::string direct_failure = source_failure_start(platform, DIRECT_SOURCE_FAILED);
    const std::string index_failure = source_failure_start(platform, INDEX_SOURCE_FAILED);
    return (requested(links, platform) && !holds(errors, direct_failure)) ||
           (requested(links, platform + std::string(INDEX_LINK_SUFFIX)) &&
            !holds(errors, index_failure));
}

}  // namespace

bool every_platform_failed(const SearchEngine& engine) {
    const StatusEntries statuses = engine.status_snapshot();
    const std::vector<std::string> errors = engine.errors_snapshot();
    const LinkEntries links = engine.links_snapshot();
    return !statuses.empty() &&
           std::all_of(statuses.begin(), statuses.end(), [&](const auto& entry) {
               const auto& [platform, status] = entry;
               return status.starts_with(TASK_FAILED_PREFIX) || !answered(platform, errors, links);
           });
}

}  // namespace quorvane
