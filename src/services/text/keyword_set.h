#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// A fixed list of keywords sought in many texts: one pass over a text finds every keyword of
// the list that it contains, anywhere, overlapping one another or not, as find would.
class KeywordSet {
  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Keywords keep their places in the list, repeated ones too.
    explicit KeywordSet(const std::vector<std::string>& keywords);

    std::size_t size() const { return keywords_.size(); }
    // The first place of the keyword in the list, or npos.
    std::size_t index_of(std::string_view keyword) const;
    // Sets bit i of `found` (size() bits, cleared) for each keyword i that the text contains.
    void find_in(std::string_view text, std::vector<std::uint64_t>& found) const;
    // Whether the text contains a keyword of the list.
    bool any_in(std::string_view text) const;

  private:
    // Calls on_match(i) for each keyword i of two bytes or more at each place where it starts
    // in the text, until on_match returns false.
    template <typename OnMatch>
    void scan(std::string_view text, OnMatch on_match) const;
    std::size_t slot_of(std::string_view keyword) const;

    std::vector<std::string> keywords_;
    // The places of the keywords of fewer than two bytes, which the scan does not find.
    std::vector<std::uint32_t> short_keywords_;
    // The places of the other keywords in order of their first two bytes, and where those
    // that start with each pair of bytes begin among them and end (at the next pair's begin).
    std::vector<std::uint32_t> by_pair_;
    std::vector<std::uint32_t> pair_begins_;
    // For each pair of bytes, where its keywords begin in pair_begins_ plus one, 0 for a pair
    // that starts none: at pairs_[first_rows_[first byte] + second byte]. Only the first bytes
    // that start a keyword have a row of their own; the others share the first, of zeros.
    std::array<std::uint32_t, 256> first_rows_{};
    std::vector<std::uint32_t> pairs_;
    // An open-addressing table of place + 1 of each distinct keyword by a hash of it; 0 for an
    // empty slot.
    std::vector<std::uint32_t> slots_;
    int slot_bits_ = 0;
};

}  // namespace quorvane
