#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the value of a command-line option may be, checked here for every command.
namespace quorvane::cli {

enum class ValueKind {
    text,             // any text
    brand,            // "Toutes" or a brand of the catalogue
    type,             // "Tous" or an equipment type of the catalogue
    zone,             // a zone of the catalogue, or the engine's "Toutes"
    platform_filter,  // "Toutes" or a platform label
    platform,         // a platform label
    http_url,         // an absolute http or https URL
    limit,            // a whole number from 1 to the largest int
    price,            // a whole number of euros, 0 or more
    format,           // a listing format: jsonl, csv or table
    duration,         // whole numbers with units s, m, h, d: 30m, 1h30m
    flag,             // no value: the option is given or not
    program,          // a program, then its arguments: every argument after the option
};

// Whether the value is one the kind admits. Names of the catalogue match exactly, case
// included: a wrongly cased name would reach the engine as an unknown one.
bool accepts(ValueKind kind, std::string_view value);

// What the kind admits, for messages and help: "one of: eBay, LeBonCoin, ..." or a phrase
// such as "a whole number from 1 to 2147483647"; empty for free text.
std::string accepted_values(ValueKind kind);

// The message for a refused value of the option, naming the value (made terminal_safe) and
// what is accepted.
std::string refusal(std::string_view option_name, ValueKind kind, std::string_view value);

// Decimal digits with an optional leading "-" that fit in 64 bits; nullopt otherwise.
std::optional<std::int64_t> whole_number(std::string_view text);

}  // namespace quorvane::cli
