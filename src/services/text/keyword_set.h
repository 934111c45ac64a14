#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// A fixed set of keywords sought in many texts. One pass over a text finds every keyword of
// two bytes or more that it contains, anywhere, overlapping one another or not, which the
// text's KeywordHits then tell by a look-up each.
class KeywordSet {
  public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Keywords may repeat; those shorter than two bytes are left out.
    explicit KeywordSet(const std::vector<std::string>& keywords);

    std::size_t size() const { return keywords_.size(); }
    // Where the keyword is in the set, or npos.
    std::size_t index_of(std::string_view keyword) const;
    // Sets the bit of index i in `found` (size() bits, cleared) for each keyword i in the text.
    void find_in(std::string_view text, std::vector<std::uint64_t>& found) const;
    // Whether the text contains a keyword of the set.
    bool any_in(std::string_view text) const;

  private:
    // Calls on_match(i) for each keyword i at each place where it starts in the text, until
    // on_match returns false.
    template <typename OnMatch>
    void scan(std::string_view text, OnMatch on_match) const;

    std::vector<std::string> keywords_;
    // Whether each pair of bytes starts a keyword, by the first byte times 256 plus the second.
    std::vector<std::uint8_t> starting_pairs_;
    // The indices of the keywords in order of their first byte, and where those of each first
    // byte begin among them.
    std::vector<std::uint32_t> by_first_byte_;
    std::array<std::uint32_t, 257> first_byte_begins_{};
    // An open-addressing table of index + 1 by a hash of the keyword; 0 for an empty slot.
    std::vector<std::uint32_t> slots_;
    int slot_bits_ = 0;
    std::size_t slot_of(std::string_view keyword) const;
};

// Which keywords of a set one text contains. Any part is answered: one outside the set is
// sought in the text itself.
class KeywordHits {
  public:
    explicit KeywordHits(const KeywordSet& set);

    // Reads the text, which must outlive the answers about it.
    void read(std::string_view text);
    // Whether the text contains `part`, as std::string_view::find tells.
    bool contains(std::string_view part) const;

  private:
    const KeywordSet& set_;
    std::string_view text_;
    std::vector<std::uint64_t> found_;
};

}  // namespace quorvane
