#include "services/engine/joined_block_text.h"

#include <algorithm>

#include "services/text/normalize.h"

namespace quorvane {

JoinedBlockText::JoinedBlockText(std::string_view block) {
    characters_ = normalize_characters(block);
    blank_ = characters_.empty();
    if (characters_.starts_with(' ')) {
        leading_space_ = true;
        characters_.erase(0, 1);
    }
    // The joined form has a space before the block's.
    while (
        split_ < characters_.size() &&
        !aliases_split_between(split_ == 0 ? ' ' : characters_[split_ - 1], characters_[split_])) {
        ++split_;
    }
    normalized_rest_ = apply_aliases(characters_.substr(split_));
}

std::string JoinedBlockText::normalized_head(std::string_view title) const {
    std::string head = normalize_characters(title);
    if (blank_) {
        return apply_aliases(std::move(head));
    }
    if (head.empty()) {
        // Trimming the joined text leaves the block's form as it is alone.
        head.assign(leading_space_ ? 1 : 0, ' ');
    } else {
        // The title's form ends with at most one space, which meets the joining one.
        if (head.ends_with(' ')) {
            head.pop_back();
        }
        head += ' ';
    }
    head.append(characters_, 0, split_);
    return apply_aliases(std::move(head));
}

bool JoinedBlockText::contains(std::string_view normalized_head, std::string_view part) {
    if (normalized_head.find(part) != std::string_view::npos) {
        return true;
    }
    // A part that runs across the junction starts in the head's last characters.
    const std::size_t reach = part.empty() ? 0 : part.size() - 1;
    std::string junction(
        normalized_head.substr(normalized_head.size() - std::min(reach, normalized_head.size())));
    junction.append(normalized_rest_, 0, reach);
    if (junction.find(part) != std::string::npos) {
        return true;
    }
    auto [entry, inserted] = rest_contains_.try_emplace(std::string(part));
    if (inserted) {
        entry->second = normalized_rest_.find(part) != std::string::npos;
    }
    return entry->second;
}

}  // namespace quorvane
