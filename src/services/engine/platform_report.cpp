/*
 * Turns HTTP responses into source outcomes, decides which outcomes are failures, and words a
 * platform's report for display.
 */
#include "services/engine/platform_report.h"

#include "services/engine/search_texts.h"

namespace quorvane {

SourceOutcome source_outcome(const HttpResponse& response) {
    // A response that is not ok is handled before its status is looked at, and its outcome carries
    // status 0 along with the error's kind and text.
    if (!response.ok()) {
        return {SourceOutcomeKind::failed, 0, response.error_kind, response.error};
    }
    if (response.is_error_status()) {
        return {SourceOutcomeKind::error_status, response.status, response.error_kind,
                describe_status(response)};
    }
    return {SourceOutcomeKind::answered, response.status, HttpErrorKind::none, {}};
}

bool source_failed(const SourceOutcome& source) {
    switch (source.kind) {
        case SourceOutcomeKind::error_status:
        case SourceOutcomeKind::rate_limited:
            return true;
        case SourceOutcomeKind::failed:
            // A request stopped by cancellation says nothing about the source, so it is not held
            // against it.
            return source.error_kind != HttpErrorKind::cancelled;
        case SourceOutcomeKind::not_asked:
        case SourceOutcomeKind::answered:
            return false;
    }
    // The switch has no default, so compilers that warn about unhandled enumerators can point out
    // a new kind; this return covers values outside the enumeration.
    return false;
}

std::string status_text(const PlatformReport& report) {
    switch (report.kind) {
        case PlatformOutcomeKind::searching:
            return std::string(SEARCHING_STATUS);
        case PlatformOutcomeKind::direct_listings:
            return std::to_string(report.listings) + std::string(DIRECT_LISTINGS_SUFFIX);
        case PlatformOutcomeKind::index_listings:
            return std::to_string(report.listings) + std::string(INDEX_LISTINGS_SUFFIX);
        case PlatformOutcomeKind::nothing_usable:
            return std::string(NOTHING_USABLE_STATUS);
        case PlatformOutcomeKind::cancelled:
            return std::string(CANCELLED_STATUS);
        case PlatformOutcomeKind::failed:
            // The failure text is read only for this kind, and the listing count only for the two
            // kinds that found listings.
            return std::string(TASK_FAILED_PREFIX) + report.failure;
    }
    return {};
}

}  // namespace quorvane
