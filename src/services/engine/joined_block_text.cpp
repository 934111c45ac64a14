#include "services/engine/joined_block_text.h"

#include <algorithm>

#include "data/catalog.h"
#include "services/text/normalize.h"

namespace quorvane {

namespace {

constexpr bool in_some_alias_key(char c) {
    return std::any_of(ALIASES.begin(), ALIASES.end(), [c](const Alias& alias) {
        return alias.key.find(c) != std::string_view::npos;
    });
}

// An ASCII byte always ends the UTF-8 sequence before it, so the block can be cut there.
bool can_cut_at(char c) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    const bool kept = (lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9') ||
                      lower == '+' || lower == '-';
    return kept && !in_some_alias_key(lower);
}

}  // namespace

JoinedBlockText::JoinedBlockText(std::string_view block)
    : block_(block), cut_(std::find_if(block.begin(), block.end(), can_cut_at) - block.begin()) {
    if (cut_ == block.size()) {
        cut_ = std::string_view::npos;
        return;
    }
    // The normalised rest starts with the cut character, which the head ends with.
    normalized_rest_ = normalize(block.substr(cut_));
    normalized_rest_.erase(0, 1);
}

std::string JoinedBlockText::normalized_head(std::string_view title) const {
    std::string head(title);
    head += ' ';
    head += block_.substr(0, cut_ + 1);
    return normalize(head);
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
