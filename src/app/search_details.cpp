/*
 * Turns the engine's per-platform reports into short French explanations for the user.
 * platform_outcomes() counts the listings of each platform, collects the failures of its direct
 * and index sources, and joins the parts that suit the kind of outcome into one string.
 * plain_failure() words a single source's failure, from its HTTP status or from the transport
 * error. The functions keep no state and depend on their arguments alone.
 */
#include "app/search_details.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "services/engine/platform_failures.h"
#include "services/engine/search_texts.h"

namespace quorvane {

namespace {

constexpr std::string_view NOTHING_RECOGNISED = "aucune annonce reconnue sur la page";
constexpr std::string_view INSECURE = "connexion sécurisée refusée (certificat ou TLS)";

// Pieces of libcurl's descriptions of its other transport failures, and what they mean to the
// user.
struct TransportWords {
    std::string_view piece;
    std::string_view meaning;
};
// Tried from top to bottom with a case-sensitive search, and the first piece found decides, so the
// order of the rows matters.
constexpr std::array<TransportWords, 5> TRANSPORT_FAILURES{{
    {"resolve", "site introuvable (nom de domaine inconnu)"},
    {"connect", "site injoignable (connexion impossible)"},
    {"SSL", INSECURE},
    {"certificate", INSECURE},
    {"Proxy", "mandataire (proxy) injoignable"},
}};

std::string refusal_words(long status) {
    if (status == 403 || status == 429) {
        return "le site refuse l'accès automatisé";
    }
    if (status == 404 || status == 410) {
        return "page introuvable";
    }
    // Reached after the specific codes: 503 is reported as a site that is down or overloaded,
    // while a 400 drops to the general refusal below.
    if (status >= 500) {
        return "le site est en panne ou surchargé";
    }
    return "réponse refusée par le site";
}

// "<label> : <text>": a failed source before its words, a meaning before libcurl's text.
std::string labelled(std::string_view label, const std::string& text) {
    return std::string(label) + " : " + text;
}

}  // namespace

// The outcome kind is looked at first, as an answer with a status is worded from that status. The
// other kinds go on to the error kind, where libcurl's own text is kept after the meaning: "Could
// not connect to server" becomes "site injoignable (connexion impossible) : Could not connect to
// server".
std::string plain_failure(const SourceOutcome& source) {
    const std::string code = " (HTTP " + std::to_string(source.http_status) + ")";
    switch (source.kind) {
        case SourceOutcomeKind::error_status:
            return refusal_words(source.http_status) + code;
        case SourceOutcomeKind::rate_limited:
            return "le moteur de recherche limite les requêtes" + code;
        case SourceOutcomeKind::not_asked:
        case SourceOutcomeKind::answered:
        case SourceOutcomeKind::failed:
            break;
    }
    switch (source.error_kind) {
        case HttpErrorKind::cancelled:
            return std::string(CANCELLED_STATUS);
        case HttpErrorKind::certificate:
            return labelled(INSECURE, source.error);
        case HttpErrorKind::transport:
            for (const TransportWords& words : TRANSPORT_FAILURES) {
                if (source.error.find(words.piece) != std::string::npos) {
                    return labelled(words.meaning, source.error);
                }
            }
            // No known piece in the text: the description is returned as it is.
            break;
        default:
            break;
    }
    return source.error;
}

std::vector<PlatformOutcome> platform_outcomes(const PlatformReports& reports,
                                               const std::vector<Listing>& results) {
    std::vector<PlatformOutcome> outcomes;
    for (const PlatformReport& report : reports) {
        PlatformOutcome outcome{report.platform, 0, platform_failed(report), {}};
        // Counted in the returned listings by platform name, so a platform without a row there
        // gets 0.
        outcome.listings = static_cast<std::size_t>(std::count_if(
            results.begin(), results.end(),
            [&report](const Listing& listing) { return listing.platform == report.platform; }));
        std::vector<std::string> failures;
        // Direct before index, which fixes the order of the failures in the explanation. The pairs
        // hold pointers, so the reports aren't copied.
        for (const auto& [source, name] : {std::pair{&report.direct, DIRECT_SOURCE_FAILED},
                                           std::pair{&report.index, INDEX_SOURCE_FAILED}}) {
            if (source_failed(*source)) {
                failures.push_back(labelled(name, plain_failure(*source)));
            }
        }
        std::vector<std::string> parts;
        if (report.kind == PlatformOutcomeKind::cancelled) {
            parts = {status_text(report)};
        } else if (report.kind == PlatformOutcomeKind::failed) {
            parts = {report.failure};
        } else if (outcome.failed) {
            parts = std::move(failures);
        } else {
            // The platform answered: what it gave comes first, then the failure of a source that
            // didn't work, so a partial failure stays visible without marking the platform as
            // failed.
            parts = {report.kind == PlatformOutcomeKind::nothing_usable
                         ? std::string(NOTHING_RECOGNISED)
                         : status_text(report)};
            parts.insert(parts.end(), failures.begin(), failures.end());
        }
        for (const std::string& part : parts) {
            // The separator goes in only once there is text before it: parts "a" and "b" give "a ;
            // b", and a single part stays bare.
            outcome.explanation += (outcome.explanation.empty() ? "" : " ; ") + part;
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

bool every_platform_failed(const std::vector<PlatformOutcome>& outcomes) {
    // all_of() is true for an empty list, hence the first test: no platform asked is not a
    // failure.
    return !outcomes.empty() && std::all_of(outcomes.begin(), outcomes.end(),
                                            [](const PlatformOutcome& o) { return o.failed; });
}

}  // namespace quorvane
