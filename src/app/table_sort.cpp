/*
 * Sorts result rows by a key computed once per row, a number for the price column and lower-cased
 * text for the others.
 */
#include "app/table_sort.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <variant>

#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

constexpr std::size_t PRICE_COLUMN = 4;

// The first word of a text; words are separated by runs of Unicode white space.
std::string first_word(std::string_view text) {
    std::string words = collapse_whitespace(trim(text));
    // find() gives npos when there is no space, and the minimum then keeps the whole text.
    words.resize(std::min(words.size(), words.find(' ')));
    return words;
}

}  // namespace

std::int64_t price_sort_key(std::string_view cell) {
    const std::string first = first_word(cell);
    std::string_view word = first;
    // from_chars takes a leading minus but no plus, so the plus is removed here; "+-5" gives 0, as
    // it would otherwise read as -5.
    if (word.starts_with('+')) {
        word.remove_prefix(1);
        if (word.starts_with('-')) {
            return 0;
        }
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number that fits: "1200 EUR" gives 1200, while "1200EUR" and "12,5"
    // give 0.
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) {
        return 0;
    }
    return value;
}

void sort_rows(std::vector<ResultRow>& rows, std::size_t column, bool descending) {
    using Key = std::variant<std::int64_t, std::string>;
    std::vector<std::pair<Key, ResultRow>> keyed;
    keyed.reserve(rows.size());
    for (ResultRow& row : rows) {
        Key key =
            column == PRICE_COLUMN ? Key(price_sort_key(row[column])) : Key(to_lower(row[column]));
        keyed.emplace_back(std::move(key), std::move(row));
    }
    // Lower-cased UTF-8 bytes compare in code-point order.
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        // Swapping the operands, rather than negating the result, keeps this the strict ordering
        // that stable_sort needs.
        return descending ? b.first < a.first : a.first < b.first;
    });
    rows.clear();
    for (auto& [key, row] : keyed) {
        rows.push_back(std::move(row));
    }
}

}  // namespace quorvane
