#include "app/search_details.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "services/engine/search_texts.h"
#include "services/net/http_session.h"

namespace quorvane {

namespace {

// The sources whose failed request leaves an error line.
constexpr std::array<std::string_view, 2> SOURCE_FAILURES{DIRECT_SOURCE_FAILED,
                                                          INDEX_SOURCE_FAILED};
constexpr std::string_view HTTP_PREFIX = "HTTP ";

constexpr std::string_view NOTHING_RECOGNISED = "aucune annonce reconnue sur la page";

// Pieces of transport failures, as libcurl words them, and what they mean to the user.
struct TransportWords {
    std::string_view piece;
    std::string_view meaning;
};
constexpr std::array<TransportWords, 5> TRANSPORT_FAILURES{{
    {"resolve", "site introuvable (nom de domaine inconnu)"},
    {"connect", "site injoignable (connexion impossible)"},
    {"SSL", "connexion sécurisée refusée (certificat ou TLS)"},
    {"certificate", "connexion sécurisée refusée (certificat ou TLS)"},
    {"Proxy", "mandataire (proxy) injoignable"},
}};

bool requested(const LinkEntries& links, const std::string& label) {
    return std::any_of(links.begin(), links.end(),
                       [&label](const auto& link) { return link.first == label; });
}

// "{platform}: {source} ({description})" split into its source and description.
struct FailureLine {
    std::string_view source;
    std::string_view description;
};

std::optional<FailureLine> failure_line(std::string_view line, const std::string& platform) {
    if (!line.starts_with(platform) || line.substr(platform.size()).substr(0, 2) != ": ") {
        return std::nullopt;
    }
    line.remove_prefix(platform.size() + 2);
    for (std::string_view source : SOURCE_FAILURES) {
        if (line.starts_with(source) && line.size() > source.size() + 2 &&
            line.substr(source.size(), 2) == " (" && line.ends_with(')')) {
            return FailureLine{source,
                               line.substr(source.size() + 2, line.size() - source.size() - 3)};
        }
    }
    return FailureLine{{}, line};  // the line of a failed task
}

}  // namespace

std::string plain_failure(std::string_view description) {
    if (description.starts_with(HTTP_PREFIX)) {
        int status = 0;
        const char* digits = description.data() + HTTP_PREFIX.size();
        const auto [end, error] =
            std::from_chars(digits, description.data() + description.size(), status);
        if (error == std::errc()) {
            const std::string code = "(HTTP " + std::to_string(status) + ")";
            if (status == 403 || status == 429) {
                return "le site refuse l'accès automatisé " + code;
            }
            if (status == 202) {
                return "le moteur de recherche limite les requêtes " + code;
            }
            if (status == 404 || status == 410) {
                return "page introuvable " + code;
            }
            if (status >= 500) {
                return "le site est en panne ou surchargé " + code;
            }
            return "réponse refusée par le site " + code;
        }
    }
    if (description == CANCELLED_REQUEST_TEXT) {
        return std::string(CANCELLED_STATUS);
    }
    for (const TransportWords& words : TRANSPORT_FAILURES) {
        if (description.find(words.piece) != std::string_view::npos) {
            return std::string(words.meaning) + " : " + std::string(description);
        }
    }
    return std::string(description);
}

std::vector<PlatformOutcome> platform_outcomes(const StatusEntries& statuses,
                                               const std::vector<std::string>& errors,
                                               const LinkEntries& links,
                                               const std::vector<Listing>& results) {
    std::vector<PlatformOutcome> outcomes;
    for (const auto& [platform, status] : statuses) {
        PlatformOutcome outcome{platform, 0, false, {}};
        outcome.listings = static_cast<std::size_t>(std::count_if(
            results.begin(), results.end(),
            [&platform](const Listing& listing) { return listing.platform == platform; }));
        std::vector<std::string> failures;
        std::size_t failed_sources = 0;
        for (const std::string& line : errors) {
            const std::optional<FailureLine> failure = failure_line(line, platform);
            if (!failure || failure->description == CANCELLED_REQUEST_TEXT) {
                continue;
            }
            failed_sources += failure->source.empty() ? 0 : 1;
            const std::string words = plain_failure(failure->description);
            failures.push_back(
                failure->source.empty() ? words : std::string(failure->source) + " : " + words);
        }
        const std::size_t asked_sources =
            (requested(links, platform) ? 1 : 0) +
            (requested(links, platform + std::string(INDEX_LINK_SUFFIX)) ? 1 : 0);
        std::vector<std::string> parts;
        if (status == CANCELLED_STATUS) {
            parts = {std::string(CANCELLED_STATUS)};
        } else if (status.starts_with(TASK_FAILED_PREFIX)) {
            outcome.failed = true;
            parts = {plain_failure(std::string_view(status).substr(TASK_FAILED_PREFIX.size()))};
        } else if (outcome.listings == 0 && asked_sources > 0 && failed_sources >= asked_sources) {
            outcome.failed = true;
            parts = std::move(failures);
        } else if (outcome.listings == 0 && status == NOTHING_USABLE_STATUS) {
            parts = {std::string(NOTHING_RECOGNISED)};
            parts.insert(parts.end(), failures.begin(), failures.end());
        } else {
            parts = {status};
            parts.insert(parts.end(), failures.begin(), failures.end());
        }
        for (const std::string& part : parts) {
            outcome.explanation += (outcome.explanation.empty() ? "" : " ; ") + part;
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

bool every_platform_failed(const std::vector<PlatformOutcome>& outcomes) {
    return !outcomes.empty() && std::all_of(outcomes.begin(), outcomes.end(),
                                            [](const PlatformOutcome& o) { return o.failed; });
}

}  // namespace quorvane
