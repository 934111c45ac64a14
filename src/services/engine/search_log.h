#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "services/engine/platform_report.h"

namespace quorvane {

using StatusEntries = std::vector<std::pair<std::string, std::string>>;
using LinkEntries = std::vector<std::pair<std::string, std::string>>;
// The HTTP status that each platform's own search page answered with, 0 when none came.
using PageStatuses = std::vector<std::pair<std::string, long>>;

// What a running search reports besides its listings: what became of each platform and of each
// of its sources, the error lines, and the links it asked for. The status texts, the error lines
// and the page statuses are read from the platforms' reports. Safe to write from the platforms'
// threads and read from any.
class SearchLog {
  public:
    void clear();
    // Sets how the platform stands, or adds the platform after the others; what its sources
    // came to stays.
    void set_outcome(const std::string& platform, PlatformOutcomeKind kind,
                     std::size_t listings = 0);
    // The platform's task failed; its status says why.
    void set_failure(const std::string& platform, const std::string& failure);
    // What the platform's own search page and its web-index fallback came to; a source that
    // gave no page adds its error line.
    void set_direct(const std::string& platform, const SourceOutcome& direct);
    void set_index(const std::string& platform, const SourceOutcome& index);
    // The error line of the platform's failed task, "<platform>: <failure>".
    void add_failure_line(const std::string& platform);
    void add_link(const std::string& label, const std::string& url);

    // The platforms that have a status, in the order in which each first reported.
    PlatformReports reports() const;
    StatusEntries statuses() const;
    std::vector<std::string> errors() const;  // in the order the failures happened
    LinkEntries links() const;
    PageStatuses page_statuses() const;  // of every platform whose search page was asked

  private:
    struct Entry {
        PlatformReport report;
        bool has_status = false;  // a connector run on its own sets no status
    };
    enum class FailedPart { direct, index, task };
    struct ErrorLine {
        std::size_t entry;
        FailedPart part;
    };

    // The place of the platform's entry, added after the others if it has none yet.
    std::size_t entry_index(const std::string& platform);
    void set_source(const std::string& platform, SourceOutcome PlatformReport::*source,
                    FailedPart part, const SourceOutcome& outcome);

    mutable std::mutex lock_;
    std::vector<Entry> entries_;
    std::vector<ErrorLine> error_lines_;
    LinkEntries links_;
};

}  // namespace quorvane
