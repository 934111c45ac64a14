#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvane {

// The normalised form of one long text, put together so that what normalize gives on any of
// its stretches is known without normalising the stretch.
//
// Before its aliases, normalize works character by character, so the character form of a
// stretch is a stretch of the text's character form (with at most one space before it, which
// the text's collapsed run of spaces took in). That form is cut into pieces wherever the
// aliases cannot reach across (aliases_split_between), and the aliases of the whole form are
// those of its pieces put end to end: the aliased form of a stretch is then its cut first and
// last pieces, aliased again, around a stretch of the whole aliased form.
class NormalizedDocument {
  public:
    explicit NormalizedDocument(std::string_view text);

    std::string_view text() const { return text_; }
    std::string_view character_form() const { return form_; }
    // The offset in the character form of what the code point at text[offset] gives (the end
    // of the form at the text's end).
    std::size_t form_offset(std::size_t text_offset) const { return form_before_[text_offset]; }
    // trim of a stretch of the text, found from its ends alone.
    std::string_view trim_stretch(std::string_view stretch) const;

    // The aliased form of character_form()[from, to), as three parts put end to end: the first
    // and last aliased again, the middle a view of the whole aliased form.
    struct Aliased {
        std::string first;
        std::string_view middle;
        std::string last;
    };
    Aliased aliased(std::size_t from, std::size_t to) const;

    // Whether `middle`, a view of the whole aliased form, holds `part`.
    bool middle_contains(std::string_view middle, std::string_view part) const;

  private:
    std::string_view text_;
    std::string form_;
    std::vector<std::uint32_t> form_before_;
    // What each byte of the text is: inside a code point, or the start of one that is white
    // space or not.
    enum class Byte : std::uint8_t { inside, space, solid };
    std::vector<Byte> bytes_;
    // Whether a piece starts at form_[at] (or the form ends there).
    bool is_cut(std::size_t at) const;
    // Where the aliased form holds what the character form holds up to a cut.
    std::size_t aliased_offset(std::size_t cut) const;

    // Runs of whole pieces, aliased together since aliasing each piece alone costs more: where
    // each starts in the character form, with the form's end last, and in the aliased form.
    std::vector<std::size_t> batches_;
    std::vector<std::size_t> aliased_batches_;
    std::string aliased_;
    // Every place, in order, where each part asked for starts in the aliased form.
    mutable std::unordered_map<std::string, std::vector<std::size_t>> occurrences_;
};

// normalize("title, space, block") for the many titles that share one large block, a stretch of
// a normalised document, known through which normalised parts it contains, without normalising
// the block for each title.
//
// The block's character form is split where the aliases cannot reach across: the block's part
// after the split is the document's, and per title only the title and the block's part before
// the split are aliased, which real texts end within their first few words.
class JoinedBlockText {
  public:
    // `block` is a stretch of the document's text.
    JoinedBlockText(const NormalizedDocument& document, std::string_view block);

    // The normalised joined text of `title` up to the split; the rest is shared.
    std::string normalized_head(std::string_view title) const;

    // Whether the normalised joined text, given by the normalized_head of its title, contains
    // `part`.
    bool contains(std::string_view normalized_head, std::string_view part);

  private:
    bool rest_contains(std::string_view part) const;
    // The first `count` characters of the normalised rest.
    std::string rest_prefix(std::size_t count) const;

    const NormalizedDocument& document_;
    // The block's character form, without its leading space.
    std::string_view characters_;
    // Whether that form began with a space, which stays when the title is blank.
    bool leading_space_ = false;
    // Whether the block is white space alone, which trimming the joined text drops.
    bool blank_ = false;
    // Where the character form is split: the normalised rest starts there.
    std::size_t split_ = 0;
    NormalizedDocument::Aliased rest_;
    std::unordered_map<std::string, bool> rest_contains_;
};

}  // namespace quorvane
