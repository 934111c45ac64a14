#pragma once

#include <string>
#include <string_view>

// The texts the search writes into its statuses, error lines and link list, for people: code
// that needs to know what happened reads the platform's report (platform_report.h).
namespace quorvane {

// A platform's status while its task runs, when its search was cancelled, found no usable ad,
// or failed ("erreur : " and why); "{n}" and a suffix when it found n listings.
inline constexpr std::string_view SEARCHING_STATUS = "recherche en cours...";
inline constexpr std::string_view CANCELLED_STATUS = "recherche annulée";
inline constexpr std::string_view NOTHING_USABLE_STATUS = "0 annonce exploitable";
inline constexpr std::string_view TASK_FAILED_PREFIX = "erreur : ";
inline constexpr std::string_view DIRECT_LISTINGS_SUFFIX = " annonce(s) directe(s)";
inline constexpr std::string_view INDEX_LISTINGS_SUFFIX = " annonce(s) via index";

// The two sources of a platform whose failed request leaves an error line.
inline constexpr std::string_view DIRECT_SOURCE_FAILED = "accès direct impossible";
inline constexpr std::string_view INDEX_SOURCE_FAILED = "index web impossible";

// The label of a platform's web-index page in the link list follows the platform's name.
inline constexpr std::string_view INDEX_LINK_SUFFIX = " index";

// "<platform>: <source failed> (<why>)".
inline std::string source_failure_line(std::string_view platform, std::string_view source,
                                       std::string_view why) {
    std::string line(platform);
    line.append(": ").append(source).append(" (").append(why).append(")");
    return line;
}

}  // namespace quorvane
