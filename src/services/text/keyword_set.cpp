/*
 * Builds two indexes over one keyword list: a hash table for exact look-up of a keyword, and a
 * table keyed by the first two bytes for finding keywords inside a text. A scan slides over the
 * text one byte at a time, turns each pair of adjacent bytes into a group of candidate keywords,
 * and compares only those. Keywords too short to have a pair are sought separately with find.
 * Everything is built in the constructor, and the searches only read it.
 */
#include "services/text/keyword_set.h"

#include <algorithm>
#include <cstring>

namespace quorvane {

namespace {

constexpr std::size_t MIN_SCANNED_SIZE = 2;

std::uint32_t byte_at(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

std::uint32_t pair_at(std::string_view text, std::size_t at) {
    return byte_at(text, at) << 8 | byte_at(text, at + 1);
}

void set_bit(std::vector<std::uint64_t>& bits, std::size_t at) {
    bits[at / 64] |= std::uint64_t{1} << (at % 64);
}

}  // namespace

KeywordSet::KeywordSet(const std::vector<std::string>& keywords)
    : keywords_(keywords), pairs_(256) {
    // At most half the slots are taken.
    while ((std::size_t{1} << slot_bits_) < std::max<std::size_t>(16, 2 * keywords_.size())) {
        // For 20 keywords this stops at 6 bits, 64 slots. The floor of 16 slots keeps slot_bits_
        // at 4 or more, so the shift in slot_of stays below 32.
        ++slot_bits_;
    }
    slots_.assign(std::size_t{1} << slot_bits_, 0);
    for (std::uint32_t i = 0; i < keywords_.size(); ++i) {
        const std::string& keyword = keywords_[i];
        // Looks in the table as filled so far, so a repeated keyword keeps its first place there.
        // The repeat still joins the lists below, and a search reports both places.
        if (index_of(keyword) == npos) {
            std::size_t slot = slot_of(keyword);
            while (slots_[slot] != 0) {
                slot = (slot + 1) & (slots_.size() - 1);
            }
            slots_[slot] = i + 1;
        }
        if (keyword.size() < MIN_SCANNED_SIZE) {
            short_keywords_.push_back(i);
            continue;
        }
        by_pair_.push_back(i);
    }
    // Brings keywords with the same first two bytes together, so that a begin and an end describe
    // each group.
    std::stable_sort(by_pair_.begin(), by_pair_.end(), [this](std::uint32_t a, std::uint32_t b) {
        return pair_at(keywords_[a], 0) < pair_at(keywords_[b], 0);
    });
    for (std::uint32_t k = 0; k < by_pair_.size(); ++k) {
        const std::string& keyword = keywords_[by_pair_[k]];
        std::uint32_t& row = first_rows_[byte_at(keyword, 0)];
        // Row 0 is the shared row of zeros, so it can also mean "no row yet". The first row added
        // starts at 256, the next at 512.
        if (row == 0) {
            row = static_cast<std::uint32_t>(pairs_.size());
            pairs_.resize(pairs_.size() + 256);
        }
        // This reference is taken after the resize, which may move the contents of pairs_.
        std::uint32_t& entry = pairs_[row + byte_at(keyword, 1)];
        if (entry == 0) {
            pair_begins_.push_back(k);
            entry = static_cast<std::uint32_t>(pair_begins_.size());
        }
    }
    // A closing entry, so that the last group also finds its end at the next begin.
    pair_begins_.push_back(static_cast<std::uint32_t>(by_pair_.size()));
}

std::size_t KeywordSet::slot_of(std::string_view keyword) const {
    // The size and the first two and last bytes tell the keywords of a list apart well enough.
    std::uint32_t hash = static_cast<std::uint32_t>(keyword.size()) << 24;
    if (!keyword.empty()) {
        // A one-byte keyword uses its only byte in all three positions; an empty one hashes to 0.
        hash ^= byte_at(keyword, keyword.size() - 1) << 16 ^ byte_at(keyword, 0) << 8 ^
                byte_at(keyword, std::min<std::size_t>(1, keyword.size() - 1));
    }
    return (hash * 0x9E3779B1u) >> (32 - slot_bits_);
}

std::size_t KeywordSet::index_of(std::string_view keyword) const {
    // Linear probing, wrapping round by the mask since the slot count is a power of two. It ends
    // because at least half the slots are empty.
    for (std::size_t slot = slot_of(keyword);; slot = (slot + 1) & (slots_.size() - 1)) {
        const std::uint32_t entry = slots_[slot];
        if (entry == 0) {
            return npos;
        }
        if (std::string_view(keywords_[entry - 1]) == keyword) {
            return entry - 1;
        }
    }
}

template <typename OnMatch>
void KeywordSet::scan(std::string_view text, OnMatch on_match) const {
    if (text.empty()) {
        return;
    }
    // Every byte of the text passes through this loop, which reads through pointers rather
    // than the operator[] that checks each index.
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::uint32_t* const pairs = pairs_.data();
    const std::uint32_t* const rows = first_rows_.data();
    std::uint32_t row = rows[bytes[0]];
    for (std::size_t at = 1; at < text.size(); ++at) {
        // `row` comes from the previous byte: in "abc" the first turn looks up "ab" and the second
        // "bc". It must move on before the `continue`, or the next pair would start from a stale
        // byte.
        const std::uint32_t group = pairs[row + bytes[at]];
        row = rows[bytes[at]];
        if (group == 0) {
            continue;
        }
        // The keywords that start with the pair: their first two bytes need no comparing, and
        // the third tells most of them apart.
        const std::size_t rest = text.size() - at - 1;
        for (std::uint32_t k = pair_begins_[group - 1]; k < pair_begins_[group]; ++k) {
            const std::uint32_t index = by_pair_[k];
            const std::string& keyword = keywords_[index];
            const std::size_t tail = keyword.size() - 2;
            // The length test comes first because it guards the reads after the pair. In "abcd"
            // with `at` 1, `rest` is 2, so a keyword of five bytes is refused before any
            // comparison.
            if (tail <= rest && (tail == 0 || keyword.data()[2] == text.data()[at + 1]) &&
                std::memcmp(keyword.data() + 2, bytes + at + 1, tail) == 0 && !on_match(index)) {
                return;
            }
        }
    }
}

void KeywordSet::find_in(std::string_view text, std::vector<std::uint64_t>& found) const {
    // An empty keyword is found in every text, even an empty one, as find returns 0 for it.
    for (const std::uint32_t index : short_keywords_) {
        if (text.find(keywords_[index]) != std::string_view::npos) {
            set_bit(found, index);
        }
    }
    scan(text, [&found](std::uint32_t index) {
        set_bit(found, index);
        return true;
    });
}

bool KeywordSet::any_in(std::string_view text) const {
    if (std::any_of(short_keywords_.begin(), short_keywords_.end(), [&](std::uint32_t i) {
            return text.find(keywords_[i]) != std::string_view::npos;
        })) {
        return true;
    }
    bool any = false;
    scan(text, [&any](std::uint32_t) {
        any = true;
        // Returning false ends the scan at the first match.
        return false;
    });
    return any;
}

}  // namespace quorvane
