/*
 * Collects what the platforms' threads report and turns it into statuses, error lines and links on
 * request. Each platform has one entry, created by whichever writer names it first, and an error
 * line stores only that entry's index and the part that failed. Texts are built when read, so they
 * show the entry's latest state. One mutex guards all three lists.
 */
#include "services/engine/search_log.h"

#include <algorithm>

#include "services/engine/search_texts.h"

namespace quorvane {

// Entries and error lines must go together, since a line left behind would index an entry that no
// longer exists.
void SearchLog::clear() {
    std::lock_guard lock(lock_);
    error_lines_.clear();
    links_.clear();
    entries_.clear();
}

// The caller must hold lock_, which is not recursive, so this does not take it. Returns an index
// because a later push_back may move the entries; the index stays right until clear(), as entries
// are only appended. With two platforms known, a third gets index 2.
std::size_t SearchLog::entry_index(const std::string& platform) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& item) {
        return item.report.platform == platform;
    });
    if (found != entries_.end()) {
        return static_cast<std::size_t>(found - entries_.begin());
    }
    Entry entry;
    entry.report.platform = platform;
    entries_.push_back(std::move(entry));
    return entries_.size() - 1;
}

void SearchLog::set_outcome(const std::string& platform, PlatformOutcomeKind kind,
                            std::size_t listings) {
    std::lock_guard lock(lock_);
    Entry& entry = entries_[entry_index(platform)];
    entry.report.kind = kind;
    entry.report.listings = listings;
    entry.has_status = true;
}

// Adds no error line; add_failure_line() does that. errors() takes the text from here, so without
// this call the line would end after "<platform>: ".
void SearchLog::set_failure(const std::string& platform, const std::string& failure) {
    std::lock_guard lock(lock_);
    Entry& entry = entries_[entry_index(platform)];
    entry.report.kind = PlatformOutcomeKind::failed;
    entry.report.listings = 0;
    entry.report.failure = failure;
    entry.has_status = true;
}

// `source` picks which SourceOutcome of the report to write, so both sources share one path. A
// repeated failure overwrites the outcome but appends another line, and both lines then show the
// newer text.
void SearchLog::set_source(const std::string& platform, SourceOutcome PlatformReport::*source,
                           FailedPart part, const SourceOutcome& outcome) {
    std::lock_guard lock(lock_);
    const std::size_t index = entry_index(platform);
    entries_[index].report.*source = outcome;
    // A page that was read but held no ads counts as answered and leaves no error line.
    if (outcome.kind != SourceOutcomeKind::not_asked &&
        outcome.kind != SourceOutcomeKind::answered) {
        error_lines_.push_back({index, part});
    }
}

void SearchLog::set_direct(const std::string& platform, const SourceOutcome& direct) {
    set_source(platform, &PlatformReport::direct, FailedPart::direct, direct);
}

void SearchLog::set_index(const std::string& platform, const SourceOutcome& index) {
    set_source(platform, &PlatformReport::index, FailedPart::index, index);
}

void SearchLog::add_failure_line(const std::string& platform) {
    std::lock_guard lock(lock_);
    error_lines_.push_back({entry_index(platform), FailedPart::task});
}

void SearchLog::add_link(const std::string& label, const std::string& url) {
    std::lock_guard lock(lock_);
    links_.emplace_back(label, url);
}

PlatformReports SearchLog::reports() const {
    std::lock_guard lock(lock_);
    PlatformReports reports;
    for (const Entry& entry : entries_) {
        if (entry.has_status) {
            reports.push_back(entry.report);
        }
    }
    return reports;
}

// The texts are made from copies, outside the lock.
StatusEntries SearchLog::statuses() const {
    StatusEntries statuses;
    // reports() takes lock_ itself, so holding it here would deadlock.
    for (const PlatformReport& report : reports()) {
        statuses.emplace_back(report.platform, status_text(report));
    }
    return statuses;
}

// Both lists are copied under the same lock, so each index fits the copied entries even if clear()
// runs right after. A direct failure with error "timeout" on platform X reads "X: accès direct
// impossible (timeout)".
std::vector<std::string> SearchLog::errors() const {
    std::vector<Entry> entries;
    std::vector<ErrorLine> lines;
    {
        std::lock_guard lock(lock_);
        entries = entries_;
        lines = error_lines_;
    }
    std::vector<std::string> errors;
    errors.reserve(lines.size());
    for (const ErrorLine& line : lines) {
        const PlatformReport& report = entries[line.entry].report;
        switch (line.part) {
            case FailedPart::direct:
                errors.push_back(source_failure_line(report.platform, DIRECT_SOURCE_FAILED,
                                                     report.direct.error));
                break;
            case FailedPart::index:
                errors.push_back(
                    source_failure_line(report.platform, INDEX_SOURCE_FAILED, report.index.error));
                break;
            case FailedPart::task:
                errors.push_back(report.platform + ": " + report.failure);
                break;
        }
    }
    return errors;
}

LinkEntries SearchLog::links() const {
    std::lock_guard lock(lock_);
    return links_;
}

// Goes by the direct source alone, so it also lists platforms without a status, which reports()
// leaves out.
PageStatuses SearchLog::page_statuses() const {
    std::lock_guard lock(lock_);
    PageStatuses statuses;
    for (const Entry& entry : entries_) {
        if (entry.report.direct.kind != SourceOutcomeKind::not_asked) {
            statuses.emplace_back(entry.report.platform, entry.report.direct.http_status);
        }
    }
    return statuses;
}

}  // namespace quorvane
