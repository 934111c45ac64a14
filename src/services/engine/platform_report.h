#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "services/net/http_session.h"

namespace quorvane {

// What one source of a platform's listings (its own search page, the web index) came to.
enum class SourceOutcomeKind {
    not_asked,     // no request was sent to it
    answered,      // a page came back and was read, with ads or without
    error_status,  // the page answered with a status from 400 to 599
    rate_limited,  // the web index answered the page it serves to the clients it limits
    failed,        // no page came back: `error_kind` says why
};

struct SourceOutcome {
    SourceOutcomeKind kind = SourceOutcomeKind::not_asked;
    long http_status = 0;  // the status the page answered with, 0 when none came
    HttpErrorKind error_kind = HttpErrorKind::none;
    std::string error;  // the failure's description, as the source's error line gives it
};

// What a response makes of the source it was asked from: a status from 400 to 599 fails it.
SourceOutcome source_outcome(const HttpResponse& response);

// Whether the source was asked and gave no page for a reason other than the search being
// cancelled: a cancelled request says nothing about the platform.
bool source_failed(const SourceOutcome& source);

// How a platform of the search stands; its status text says the same in words.
enum class PlatformOutcomeKind {
    searching,        // its task runs
    direct_listings,  // its own search page gave listings
    index_listings,   // the page gave none, the web index gave some
    nothing_usable,   // neither gave any
    cancelled,        // the search was cancelled before the platform gave any
    failed,           // its task failed
};

struct PlatformReport {
    std::string platform;
    PlatformOutcomeKind kind = PlatformOutcomeKind::searching;
    std::size_t listings = 0;  // what the source that gave listings gave, before the merge
    std::string failure;       // failed: the failure's own text
    SourceOutcome direct;      // its own search page
    SourceOutcome index;       // the web-index fallback
};
using PlatformReports = std::vector<PlatformReport>;

// "recherche en cours...", "{n} annonce(s) directe(s)", "erreur : {failure}"...
std::string status_text(const PlatformReport& report);

}  // namespace quorvane
