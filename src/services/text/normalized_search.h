#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/text/keyword_set.h"

namespace quorvane {

// The normalised form of one text after another, each searched once for a fixed list of
// keywords, so that whether it contains a keyword is a look-up.
class NormalizedSearch {
  public:
    explicit NormalizedSearch(const std::vector<std::string>& keywords);

    // Normalises the text and searches its normalised form.
    void read(std::string_view text);
    std::string_view normalized() const { return normalized_; }

    // Whether the normalised text contains `part`, as find tells: by the search for a keyword
    // of the list, by find for any other part.
    bool contains(std::string_view part) const;
    // The place in the list of the first of keywords [begin, end) that the normalised text
    // contains, or `end`.
    std::size_t first_found(std::size_t begin, std::size_t end) const;

  private:
    void search();

    // The list given, then the alias keys.
    KeywordSet keywords_;
    std::size_t alias_keys_at_ = 0;
    std::string normalized_;
    std::vector<std::uint64_t> found_;
};

}  // namespace quorvane
