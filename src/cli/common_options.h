#pragma once

#include "cli/options.h"

// The options that several commands share, each with one meaning and one help text.
namespace quorvane::cli {

inline constexpr OptionSpec QUERY_OPTION{"query", "Q", ValueKind::text,
                                         "free text of the search (default: none)"};
inline constexpr OptionSpec BRAND_OPTION{"brand", "B", ValueKind::brand, "brand (default Toutes)"};
inline constexpr OptionSpec ZONE_OPTION{"zone", "Z", ValueKind::zone, "zone (default Monde)"};
inline constexpr OptionSpec TYPE_OPTION{"type", "T", ValueKind::type,
                                        "equipment type (default Tous)"};
inline constexpr OptionSpec PLATFORM_FILTER_OPTION{
    "platform", "P", ValueKind::platform_filter,
    "platform to search (default Toutes: the platforms of the zone)"};

// The commands that read a saved page: which platform and search it came from.
inline constexpr OptionSpec PAGE_PLATFORM_OPTION{"platform", "P", ValueKind::platform,
                                                 "platform the page comes from"};
inline constexpr OptionSpec PAGE_URL_OPTION{"url", "URL", ValueKind::http_url,
                                            "address the page was fetched from"};
inline constexpr OptionSpec TERMS_OPTION{"terms", "T", ValueKind::text,
                                         "search terms (default: those of an empty search)"};
inline constexpr OptionSpec CHARSET_OPTION{
    "charset", "NAME", ValueKind::text,
    "encoding of the file (default UTF-8, a leading byte-order mark dropped)"};

inline constexpr OptionSpec FORMAT_OPTION{
    "format", "FORMAT", ValueKind::format,
    "listings as JSON lines (the default); as CSV for spreadsheets (UTF-8 with a byte-order "
    "mark, cells separated by \";\", a cell that could start a formula preceded by an "
    "apostrophe); or as an aligned table, which shows control and bidirectional-control "
    "characters as U+FFFD"};

}  // namespace quorvane::cli
