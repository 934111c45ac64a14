/*
 * Keeps the normalised form of the latest text and one bit per keyword telling whether it occurs
 * there. read refreshes both, and contains and first_found answer from them. Alias keys sit behind
 * the caller's keywords in one set, so a single search also tells whether aliases apply.
 */
#include "services/text/normalized_search.h"

#include <algorithm>
#include <bit>

#include "data/catalog.h"
#include "services/text/normalize.h"

namespace quorvane {

namespace {

std::vector<std::string> with_alias_keys(std::vector<std::string> keywords) {
    for (const Alias& alias : ALIASES) {
        keywords.emplace_back(alias.key);
    }
    return keywords;
}

}  // namespace

// found_ is sized from keywords_, which must stay declared before it; 65 entries take two words.
NormalizedSearch::NormalizedSearch(const std::vector<std::string>& keywords)
    : keywords_(with_alias_keys(keywords)),
      alias_keys_at_(keywords.size()),
      found_((keywords_.size() + 63) / 64) {}

void NormalizedSearch::read(std::string_view text) {
    // The character form is searched for the keywords and the alias keys at once: the aliases
    // change only a text that holds a key, which is then searched again.
    normalized_ = normalize_characters(text);
    search();
    if (first_found(alias_keys_at_, keywords_.size()) != keywords_.size()) {
        normalized_ = apply_aliases(std::move(normalized_));
        search();
    }
}

void NormalizedSearch::search() {
    std::fill(found_.begin(), found_.end(), 0);
    keywords_.find_in(normalized_, found_);
}

bool NormalizedSearch::contains(std::string_view part) const {
    const std::size_t index = keywords_.index_of(part);
    if (index == KeywordSet::npos) {
        return normalized_.find(part) != std::string::npos;
    }
    return (found_[index / 64] >> (index % 64) & 1) != 0;
}

std::size_t NormalizedSearch::first_found(std::size_t begin, std::size_t end) const {
    // The shift drops the bits below `at`; after the first word, `at` is a multiple of 64, so 70
    // moves on to 128.
    for (std::size_t at = begin; at < end; at = (at / 64 + 1) * 64) {
        const std::uint64_t bits = found_[at / 64] >> (at % 64);
        if (bits != 0) {
            // The word can also hold bits from `end` on, which must count as not found.
            return std::min(at + static_cast<std::size_t>(std::countr_zero(bits)), end);
        }
    }
    return end;
}

}  // namespace quorvane
