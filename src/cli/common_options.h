/*
 * Holds option descriptions as compile-time constants, which the commands copy into their own
 * OPTIONS arrays. Each gives the name, the placeholder shown for the value, the kind of value and
 * the help text. Commands read the values back by name, for example "price-min" in filters.cpp, so
 * a name changed here has to change there too. The defaults in the help texts are only words: the
 * values come from the code that reads the options.
 */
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
// Shares its name with PAGE_PLATFORM_OPTION, and filters_from reads either through "platform"; a
// command therefore lists only one of the two.
inline constexpr OptionSpec PLATFORM_FILTER_OPTION{
    "platform", "P", ValueKind::platform_filter,
    "platform to search (default Toutes: the platforms of the zone)"};

// Has no default: when absent, the bound of the search request stays unset.
inline constexpr OptionSpec PRICE_MIN_OPTION{"price-min", "N", ValueKind::price,
                                             "lowest price in euros"};
inline constexpr OptionSpec PRICE_MAX_OPTION{"price-max", "N", ValueKind::price,
                                             "highest price in euros"};
// Taken as plain text, since filters_from does the splitting and trimming.
inline constexpr OptionSpec EXCLUDE_OPTION{
    "exclude", "W1,W2", ValueKind::text,
    "comma-separated words: an ad whose normalised title holds any of them is left out"};
// When absent, engine_settings_of stores an empty string.
inline constexpr OptionSpec PROXY_OPTION{
    "proxy", "URL", ValueKind::text,
    "proxy for every request (default: the environment's https_proxy and no_proxy)"};
inline constexpr OptionSpec CA_BUNDLE_OPTION{"ca-bundle", "FILE", ValueKind::text,
                                             "PEM certificates to trust instead of the system's"};

// The commands that use the store of saved searches and prices.
inline constexpr OptionSpec DB_OPTION{
    "db", "FILE", ValueKind::text,
    "the store (default $XDG_DATA_HOME/quorvane/quorvane.sqlite3, that is "
    "~/.local/share/quorvane/quorvane.sqlite3 when XDG_DATA_HOME is unset)"};

// The commands that read a saved page: which platform and search it came from.
inline constexpr OptionSpec PAGE_PLATFORM_OPTION{"platform", "P", ValueKind::platform,
                                                 "platform the page comes from"};
inline constexpr OptionSpec PAGE_URL_OPTION{"url", "URL", ValueKind::http_url,
                                            "address the page was fetched from"};
// Used as given, unlike --query, which is the free text of a search request.
inline constexpr OptionSpec TERMS_OPTION{"terms", "T", ValueKind::text,
                                         "search terms (default: those of an empty search)"};
inline constexpr OptionSpec CHARSET_OPTION{
    "charset", "NAME", ValueKind::text,
    "encoding of the file (default UTF-8, a leading byte-order mark dropped)"};

// The history command defines its own "format" option with another help text, so a change of the
// formats concerns both.
inline constexpr OptionSpec FORMAT_OPTION{
    "format", "FORMAT", ValueKind::format,
    "listings as JSON lines (the default); as CSV for spreadsheets (UTF-8 with a byte-order "
    "mark, cells separated by \";\", a cell that could start a formula preceded by an "
    "apostrophe); or as an aligned table, which shows control and bidirectional-control "
    "characters as U+FFFD"};

}  // namespace quorvane::cli
