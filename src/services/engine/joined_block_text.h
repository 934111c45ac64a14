#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvane {

// normalize("title, space, block") for the many titles that share one large block, known
// through which normalised parts it contains, without normalising the block for each title.
//
// Before its aliases, normalize works character by character (the one context, the Greek
// final sigma, gives a character that is blanked either way), so the character form of the
// joined text is that of the title, one space, and that of the block, computed once. That form
// is split where the aliases cannot reach across (aliases_split_between): the block's part
// after the split is aliased once, and per title only the title and the block's part before
// the split, which real texts end within their first few words.
class JoinedBlockText {
  public:
    explicit JoinedBlockText(std::string_view block);

    // The normalised joined text of `title` up to the split; the rest is shared.
    std::string normalized_head(std::string_view title) const;

    // Whether the normalised joined text, given by the normalized_head of its title, contains
    // `part`.
    bool contains(std::string_view normalized_head, std::string_view part);

  private:
    // The block's character form, without its leading space.
    std::string characters_;
    // Whether that form began with a space, which stays when the title is blank.
    bool leading_space_ = false;
    // Whether the block is white space alone, which trimming the joined text drops.
    bool blank_ = false;
    // Where the character form is split: the normalised rest starts there.
    std::size_t split_ = 0;
    std::string normalized_rest_;
    std::unordered_map<std::string, bool> rest_contains_;
};

}  // namespace quorvane
