/*
 * Judges from the engine's reports whether a platform, or a whole search, failed.
 */
#include "services/engine/platform_failures.h"

#include <algorithm>

namespace quorvane {

bool platform_failed(const PlatformReport& report) {
    if (report.kind == PlatformOutcomeKind::failed) {
        return true;
    }
    if (report.kind == PlatformOutcomeKind::cancelled) {
        return false;
    }
    const auto failed_or_not_asked = [](const SourceOutcome& source) {
        return source.kind == SourceOutcomeKind::not_asked || source_failed(source);
    };
    // Sources not asked pass the test below, so without this check a platform that asked neither
    // source would count as failed.
    const bool asked = report.direct.kind != SourceOutcomeKind::not_asked ||
                       report.index.kind != SourceOutcomeKind::not_asked;
    return asked && failed_or_not_asked(report.direct) && failed_or_not_asked(report.index);
}

bool every_platform_failed(const SearchEngine& engine) {
    const PlatformReports reports = engine.reports_snapshot();
    // all_of is true for an empty range, so the emptiness check keeps a search without reports
    // from counting as failed.
    return !reports.empty() && std::all_of(reports.begin(), reports.end(), platform_failed);
}

}  // namespace quorvane
