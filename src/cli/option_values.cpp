/*
 * Judges the text given for an option by its ValueKind and words what that kind admits. accepts
 * and accepted_values both take the names of enumerated kinds from names_of, so a name added there
 * is admitted and offered at once, and refusal builds its message from the same wording. The
 * numeric kinds go through whole_number and differ only in their bounds.
 */
#include "cli/option_values.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>
#include <vector>

#include "cli/duration.h"
#include "cli/terminal_text.h"
#include "data/catalog.h"
#include "services/net/url.h"

namespace quorvane::cli {

namespace {

constexpr std::array<std::string_view, 3> FORMATS{"jsonl", "csv", "table"};

// The names an enumerated kind admits, in the order they are offered; empty for the others.
std::vector<std::string_view> names_of(ValueKind kind) {
    std::vector<std::string_view> names;
    const auto add = [&names](std::span<const std::string_view> list) {
        names.insert(names.end(), list.begin(), list.end());
    };
    switch (kind) {
        case ValueKind::brand:
            names.push_back(ANY_BRAND);
            add(BRANDS);
            break;
        case ValueKind::type:
            names.push_back(ANY_TYPE);
            add(TYPES);
            break;
        case ValueKind::zone:
            // The catch-all name comes last for zones and first for the other kinds that have one;
            // the order shows in messages and help.
            add(ZONES);
            names.push_back(ANY_ZONE);
            break;
        case ValueKind::platform_filter:
            names.push_back(ANY_PLATFORM);
            add(PLATFORMS);
            break;
        case ValueKind::platform:
            add(PLATFORMS);
            break;
        case ValueKind::format:
            add(FORMATS);
            break;
        case ValueKind::text:
        case ValueKind::http_url:
        case ValueKind::limit:
        case ValueKind::price:
        case ValueKind::duration:
        case ValueKind::flag:
        case ValueKind::program:
            break;
    }
    return names;
}

std::string joined(const std::vector<std::string_view>& names) {
    std::string text;
    for (std::string_view name : names) {
        // The separator goes before each name but the first, giving "jsonl, csv, table" for the
        // formats.
        text += text.empty() ? "" : ", ";
        text += name;
    }
    return text;
}

// Both bounds are admitted; text that is not a whole number fails like one out of range.
bool within(std::string_view text, std::int64_t low, std::int64_t high) {
    const auto value = whole_number(text);
    return value && *value >= low && *value <= high;
}

}  // namespace

bool accepts(ValueKind kind, std::string_view value) {
    switch (kind) {
        case ValueKind::text:
        case ValueKind::flag:
        case ValueKind::program:
            return true;
        case ValueKind::duration:
            return parse_duration(value).has_value();
        case ValueKind::http_url: {
            const std::string scheme = url_scheme(value);
            // The host is required too, so a web scheme alone is not enough.
            return (scheme == "http" || scheme == "https") && !host_part(value).empty();
        }
        case ValueKind::limit:
            return within(value, 1, std::numeric_limits<int>::max());
        case ValueKind::price:
            // Negative prices are refused but 0 passes, unlike for a limit.
            return within(value, 0, std::numeric_limits<std::int64_t>::max());
        case ValueKind::brand:
        case ValueKind::type:
        case ValueKind::zone:
        case ValueKind::platform_filter:
        case ValueKind::platform:
        case ValueKind::format: {
            const auto names = names_of(kind);
            return std::find(names.begin(), names.end(), value) != names.end();
        }
    }
    // Reached only by a value outside the enumeration, which is refused.
    return false;
}

std::string accepted_values(ValueKind kind) {
    switch (kind) {
        case ValueKind::text:
        case ValueKind::flag:
        case ValueKind::program:
            return {};
        case ValueKind::duration:
            return "a duration such as 90s, 30m or 1h30m";
        case ValueKind::http_url:
            return "an absolute http or https URL";
        case ValueKind::limit:
            return "a whole number from 1 to " + std::to_string(std::numeric_limits<int>::max());
        case ValueKind::price:
            return "a whole number of euros, 0 or more";
        case ValueKind::brand:
        case ValueKind::type:
        case ValueKind::zone:
        case ValueKind::platform_filter:
        case ValueKind::platform:
        case ValueKind::format:
            return "one of: " + joined(names_of(kind));
    }
    return {};
}

std::string refusal(std::string_view option_name, ValueKind kind, std::string_view value) {
    // The kinds without a wording (text, flag, program) are accepted whatever their value, so a
    // refusal that follows accepts has something to name as expected.
    return "--" + std::string(option_name) + " '" + terminal_safe(value) + "' is not accepted; " +
           "expected " + accepted_values(kind);
}

std::optional<std::int64_t> whole_number(std::string_view text) {
    std::int64_t value = 0;
    // from_chars skips no spaces and takes no leading "+". It stops at the first character that is
    // not a digit, so the end must be compared too: "12x" yields 12 with the end at "x" and is
    // refused, as is 9223372036854775808, one above the largest value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace quorvane::cli
