#include "services/engine/joined_block_text.h"

#include <algorithm>
#include <array>

#include "services/text/normalize.h"
#include "services/text/unicode_text.h"
#include "services/text/utf8.h"

namespace quorvane {

namespace {

// Characters of the form aliased at once when the document is normalised: long enough that the
// aliases' passes over them cost little per character, short enough to alias again in part
// for each block.
constexpr std::size_t BATCH_CHARACTERS = 4096;

// aliases_split_between of every pair of ASCII characters, which is all a character form holds.
bool split_between(char before, char after) {
    static const auto table = [] {
        std::array<std::array<bool, 128>, 128> result{};
        for (int b = 0; b < 128; ++b) {
            for (int a = 0; a < 128; ++a) {
                result[b][a] = aliases_split_between(static_cast<char>(b), static_cast<char>(a));
            }
        }
        return result;
    }();
    return table[static_cast<unsigned char>(before) & 0x7F]
                [static_cast<unsigned char>(after) & 0x7F];
}

}  // namespace

NormalizedDocument::NormalizedDocument(std::string_view text) : text_(text) {
    form_.reserve(text.size());
    form_before_.resize(text.size() + 1);
    bytes_.resize(text.size(), Byte::inside);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        bytes_[start] = is_unicode_space(c) ? Byte::space : Byte::solid;
        std::fill(form_before_.begin() + start, form_before_.begin() + pos, form_.size());
        append_character_form(form_, c);
    }
    form_before_[text.size()] = form_.size();

    aliased_.reserve(form_.size());
    for (std::size_t at = 0; at <= form_.size(); ++at) {
        if (at == 0 || at == form_.size() ||
            (at - batches_.back() >= BATCH_CHARACTERS && is_cut(at))) {
            if (!batches_.empty()) {
                aliased_ += apply_aliases(form_.substr(batches_.back(), at - batches_.back()));
            }
            batches_.push_back(at);
            aliased_batches_.push_back(aliased_.size());
        }
    }
}

bool NormalizedDocument::is_cut(std::size_t at) const {
    return at == 0 || at == form_.size() || split_between(form_[at - 1], form_[at]);
}

std::size_t NormalizedDocument::aliased_offset(std::size_t cut) const {
    const std::size_t batch =
        std::upper_bound(batches_.begin(), batches_.end(), cut) - batches_.begin() - 1;
    return aliased_batches_[batch] +
           apply_aliases(form_.substr(batches_[batch], cut - batches_[batch])).size();
}

std::string_view NormalizedDocument::trim_stretch(std::string_view stretch) const {
    const std::size_t start = stretch.data() - text_.data();
    std::size_t begin = start;
    std::size_t end = start + stretch.size();
    while (begin < end && bytes_[begin] != Byte::solid) {
        ++begin;
    }
    if (begin == end) {
        return {};
    }
    std::size_t last = end - 1;
    while (bytes_[last] != Byte::solid) {
        --last;
    }
    // The last code point that is not white space ends where the next one starts.
    for (end = last + 1; end < start + stretch.size() && bytes_[end] == Byte::inside; ++end) {
    }
    return text_.substr(begin, end - begin);
}

NormalizedDocument::Aliased NormalizedDocument::aliased(std::size_t from, std::size_t to) const {
    std::size_t first_cut = from;
    while (!is_cut(first_cut)) {
        ++first_cut;
    }
    std::size_t last_cut = to;
    while (!is_cut(last_cut)) {
        --last_cut;
    }
    if (first_cut >= last_cut) {
        return {apply_aliases(form_.substr(from, to - from)), {}, {}};
    }
    const std::size_t middle_start = aliased_offset(first_cut);
    return {
        apply_aliases(form_.substr(from, first_cut - from)),
        std::string_view(aliased_).substr(middle_start, aliased_offset(last_cut) - middle_start),
        apply_aliases(form_.substr(last_cut, to - last_cut))};
}

bool NormalizedDocument::middle_contains(std::string_view middle, std::string_view part) const {
    if (middle.empty()) {
        return part.empty();
    }
    auto [entry, inserted] = occurrences_.try_emplace(std::string(part));
    if (inserted) {
        for (std::size_t at = aliased_.find(part); at != std::string::npos;
             at = aliased_.find(part, at + 1)) {
            entry->second.push_back(at);
        }
    }
    const std::size_t from = middle.data() - aliased_.data();
    const auto first = std::lower_bound(entry->second.begin(), entry->second.end(), from);
    return first != entry->second.end() && *first + part.size() <= from + middle.size();
}

JoinedBlockText::JoinedBlockText(const NormalizedDocument& document, std::string_view block)
    : document_(document) {
    const std::string_view trimmed = document.trim_stretch(block);
    blank_ = trimmed.empty();
    const std::size_t start = blank_ ? 0 : trimmed.data() - document.text().data();
    const std::size_t end = start + trimmed.size();
    std::size_t from = document.form_offset(start);
    if (!blank_) {
        std::string first;
        std::size_t next = start;
        append_character_form(first, decode_utf8(document.text(), next));
        if (first.front() == ' ') {
            // The block's form starts with that space, which the document's form has unless a
            // space before it took it in.
            leading_space_ = true;
            if (document.form_offset(next) != from) {
                ++from;
            }
        }
    }
    characters_ = document.character_form().substr(from, document.form_offset(end) - from);
    // The joined form has a space before the block's.
    while (
        split_ < characters_.size() &&
        !aliases_split_between(split_ == 0 ? ' ' : characters_[split_ - 1], characters_[split_])) {
        ++split_;
    }
    rest_ = document.aliased(from + split_, from + characters_.size());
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
    head.append(characters_.substr(0, split_));
    return apply_aliases(std::move(head));
}

std::string JoinedBlockText::rest_prefix(std::size_t count) const {
    std::string prefix = rest_.first.substr(0, count);
    prefix.append(rest_.middle.substr(0, count - prefix.size()));
    prefix.append(rest_.last, 0, count - prefix.size());
    return prefix;
}

bool JoinedBlockText::rest_contains(std::string_view part) const {
    if (part.empty() || rest_.first.find(part) != std::string::npos ||
        rest_.last.find(part) != std::string::npos ||
        document_.middle_contains(rest_.middle, part)) {
        return true;
    }
    const std::size_t reach = part.size() - 1;
    std::string_view middle = rest_.middle;
    if (middle.size() < reach) {
        // The part could run from the first part across the middle into the last.
        std::string whole = rest_.first;
        whole.append(middle).append(rest_.last);
        return whole.find(part) != std::string::npos;
    }
    // Otherwise it can only run across one junction.
    std::string junction(std::string_view(rest_.first)
                             .substr(rest_.first.size() - std::min(reach, rest_.first.size())));
    junction.append(middle.substr(0, reach));
    if (junction.find(part) != std::string::npos) {
        return true;
    }
    junction.assign(middle.substr(middle.size() - reach));
    junction.append(rest_.last, 0, reach);
    return junction.find(part) != std::string::npos;
}

bool JoinedBlockText::contains(std::string_view normalized_head, std::string_view part) {
    if (normalized_head.find(part) != std::string_view::npos) {
        return true;
    }
    // A part that runs across the junction starts in the head's last characters.
    const std::size_t reach = part.empty() ? 0 : part.size() - 1;
    std::string junction(
        normalized_head.substr(normalized_head.size() - std::min(reach, normalized_head.size())));
    junction.append(rest_prefix(reach));
    if (junction.find(part) != std::string::npos) {
        return true;
    }
    auto [entry, inserted] = rest_contains_.try_emplace(std::string(part));
    if (inserted) {
        entry->second = rest_contains(part);
    }
    return entry->second;
}

}  // namespace quorvane
