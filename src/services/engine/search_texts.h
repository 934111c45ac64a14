#pragma once

#include <string>
#include <string_view>

// The texts the search writes into its statuses, error lines and link list. The program's
// details and the count of failed platforms read them back, so they have this one home.
namespace quorvane {

// A platform's status when its search was cancelled, found no usable ad, or failed
// ("erreur : " and why).
inline constexpr std::string_view CANCELLED_STATUS = "recherche annulée";
inline constexpr std::string_view NOTHING_USABLE_STATUS = "0 annonce exploitable";
inline constexpr std::string_view TASK_FAILED_PREFIX = "erreur : ";

// The two sources of a platform whose failed request leaves an error line.
inline constexpr std::string_view DIRECT_SOURCE_FAILED = "accès direct impossible";
inline constexpr std::string_view INDEX_SOURCE_FAILED = "index web impossible";

// The label of a platform's web-index page in the link list follows the platform's name.
inline constexpr std::string_view INDEX_LINK_SUFFIX = " index";

// "<platform>: <source failed> (" starts the error line of a failed source.
inline std::string source_failure_start(std::string_view platform, std::string_view source) {
    std::string start(platform);
    start.append(": ").append(source).append(" (");
    return start;
}

inline std::string source_failure_line(std::string_view platform, std::string_view source,
                                       std::string_view why) {
    return source_failure_start(platform, source).append(why).append(")");
}

}  // namespace quorvane
