#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvane {

// normalize("title, space, block") for the many titles that share one large block, known
// through which normalised parts it contains, without normalising the block for each title.
//
// The block is cut at its first ASCII character that normalize keeps as itself and that no
// alias key holds. Lower-casing and blanking act per character (the one context, the Greek
// final sigma, gives a character that is blanked either way), white-space runs and trimming
// stop at such a character, and no alias occurrence can take it in. So the normalised joined
// text is the normalised "title, space, block up to the cut character" followed by the
// normalised rest of the block, which is computed once.
class JoinedBlockText {
  public:
    explicit JoinedBlockText(std::string_view block);

    // False when the block holds no character to cut at.
    bool can_cut() const { return cut_ != std::string_view::npos; }

    // normalize of "title, space, block up to and with the cut character".
    std::string normalized_head(std::string_view title) const;
    // How many bytes of the block normalized_head takes in.
    std::size_t head_bytes() const { return cut_ + 1; }

    // Whether the normalised joined text, given by the normalized_head of its title, contains
    // `part`.
    bool contains(std::string_view normalized_head, std::string_view part);

  private:
    std::string_view block_;
    std::size_t cut_;
    // The normalised block from the cut character on, without that character.
    std::string normalized_rest_;
    std::unordered_map<std::string, bool> rest_contains_;
};

}  // namespace quorvane
