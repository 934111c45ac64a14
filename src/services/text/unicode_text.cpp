/*
 * Checks, repairs, maps and measures UTF-8 text, mostly by stepping through it with the decoder in
 * utf8.h. Validation and repair skip ASCII eight bytes at a time and decode only the rest. Case
 * mapping goes to ICU when the text is not plain ASCII. The repairing functions copy good bytes in
 * runs and break a run only where the output must differ from the input. The functions share no
 * state, and those that return a view point into the caller's text.
 */
#include "services/text/unicode_text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "services/text/icu_text.h"
#include "services/text/utf8.h"

namespace quorvane {

namespace {

constexpr std::string_view ENCODED_REPLACEMENT = "\xEF\xBF\xBD";

// Where the first byte at or after `pos` that is not ASCII is, or the size of the text.
std::size_t skip_ascii(std::string_view bytes, std::size_t pos) {
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;
    std::uint64_t word;
    // Whole words are tested while eight bytes remain. A set high bit shows that one of them is
    // not ASCII but not which, so the byte loop below finds the exact place and also handles the
    // tail.
    while (pos + sizeof word <= bytes.size()) {
        // memcpy allows the read at an unaligned address.
        std::memcpy(&word, bytes.data() + pos, sizeof word);
        if ((word & HIGH_BITS) != 0) {
            break;
        }
        pos += sizeof word;
    }
    while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) {
        ++pos;
    }
    return pos;
}

// Moves `pos` past the sequence that starts with a byte that is not ASCII, as decode_utf8
// does, and says whether the sequence was well-formed.
bool skip_sequence(std::string_view bytes, std::size_t& pos) {
    const std::size_t start = pos;
    // The decoder gives U+FFFD both for an ill-formed sequence and for a U+FFFD really written in
    // the text. Only the latter took exactly the bytes EF BF BD, so comparing them tells the two
    // apart.
    return decode_utf8_sequence(bytes, pos) != REPLACEMENT_CHARACTER ||
           bytes.substr(start, pos - start) == ENCODED_REPLACEMENT;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
    // Runs of well-formed sequences are copied as they are.
    std::string result;
    // Only a first estimate: one bad byte becomes three, so the result can outgrow it.
    result.reserve(bytes.size());
    std::size_t run_start = 0;
    std::size_t pos = skip_ascii(bytes, 0);
    while (pos < bytes.size()) {
        const std::size_t start = pos;
        if (!skip_sequence(bytes, pos)) {
            // For "a", FF, "b" this copies "a", U+FFFD follows, and the next run starts at "b",
            // which the final append copies.
            result.append(bytes, run_start, start - run_start);
            append_utf8(result, REPLACEMENT_CHARACTER);
            run_start = pos;
        }
        pos = skip_ascii(bytes, pos);
    }
    return result.append(bytes, run_start);
}

std::string ensure_valid_utf8(std::string bytes) {
    if (is_valid_utf8(bytes)) {
        return bytes;
    }
    return to_valid_utf8(std::string_view(bytes));
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t pos = skip_ascii(bytes, 0);
    while (pos < bytes.size()) {
        if (!skip_sequence(bytes, pos)) {
            return false;
        }
        pos = skip_ascii(bytes, pos);
    }
    return true;
}

namespace {

bool is_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII text maps letter by letter, as the full mappings map it.
std::string ascii_mapped(std::string_view text, char from, char to) {
    std::string result(text);
    for (char& c : result) {
        // The 25 spans the alphabet from its first letter to its last. Lowering 'C' gives 'C' -
        // 'A' + 'a', which is 'c'; other characters stay.
        if (c >= from && c <= static_cast<char>(from + 25)) {
            c = static_cast<char>(c - from + to);
        }
    }
    return result;
}

}  // namespace

std::string to_lower(std::string_view text) {
    // The shortcut agrees with ICU because the root locale has no language-specific rules, such as
    // the Turkish ones for the letter i.
    if (is_ascii(text)) {
        return ascii_mapped(text, 'A', 'a');
    }
    icu::UnicodeString unicode = to_icu(text);
    return to_utf8(unicode.toLower(icu::Locale::getRoot()));
}

std::string to_upper(std::string_view text) {
    if (is_ascii(text)) {
        return ascii_mapped(text, 'a', 'A');
    }
    icu::UnicodeString unicode = to_icu(text);
    return to_utf8(unicode.toUpper(icu::Locale::getRoot()));
}

bool is_unicode_space(char32_t c) {
    if (c < 0x80) {
        // Tab to carriage return covers the five ASCII control characters that Unicode counts as
        // white space.
        return c == U' ' || (c >= U'\t' && c <= U'\r');
    }
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t pos = begin;
        if (!is_unicode_space(decode_utf8(text, pos))) {
            break;
        }
        begin = pos;
    }
    // Read backwards: a code point starts at every byte that is not a trail byte, and a white
    // space character is a lead byte and at most two trail bytes.
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        // Stops at three bytes, so the last byte of a longer sequence is reached as a lone trail
        // byte. That decodes to U+FFFD, which is not white space, and trimming ends.
        while (start > begin && end - start < 3 && is_trail_byte(text[start])) {
            --start;
        }
        std::size_t pos = start;
        // The decoded character must reach exactly to `end`. With a space followed by a stray 80
        // byte, the step back lands on the space, but decoding it stops one byte short, so both
        // bytes are kept.
        if (!is_unicode_space(decode_utf8(text, pos)) || pos != end) {
            break;
        }
        end = start;
    }
    return text.substr(begin, end - begin);
}

void append_collapsed_whitespace(std::string& out, std::string_view text) {
    // Runs of well-formed characters other than white space are copied as they are.
    std::size_t run_start = 0;
    // Starts false on each call, so leading white space adds a space even if `out` already ends
    // with one.
    bool in_space_run = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        if (lead < 0x80 && lead != ' ' && (lead < '\t' || lead > '\r')) {
            ++pos;
            in_space_run = false;
            continue;
        }
        const std::size_t start = pos;
        const char32_t c = decode_utf8(text, pos);
        if (is_unicode_space(c)) {
            // For "a", space, tab, "b" the first space writes "a" and one U+0020. The tab then
            // only moves run_start, and the last append writes "b".
            out.append(text, run_start, start - run_start);
            if (!in_space_run) {
                out += ' ';
            }
            in_space_run = true;
            run_start = pos;
        } else {
            in_space_run = false;
            // A U+FFFD already in the text stays in the current run; only an ill-formed sequence
            // needs its bytes swapped for the encoded replacement.
            if (c == REPLACEMENT_CHARACTER &&
                text.substr(start, pos - start) != ENCODED_REPLACEMENT) {
                out.append(text, run_start, start - run_start);
                append_utf8(out, REPLACEMENT_CHARACTER);
                run_start = pos;
            }
        }
    }
    out.append(text, run_start);
}

std::string collapse_whitespace(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    append_collapsed_whitespace(result, text);
    return result;
}

std::size_t code_point_length(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Only the move of `pos` matters here. An ill-formed sequence counts as one, as it would
        // after to_valid_utf8.
        decode_utf8(text, pos);
        ++count;
    }
    return count;
}

std::string_view first_code_points(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    // Stops on a code point boundary, so no character is split. Ill-formed bytes inside the cut
    // are returned unchanged.
    for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) {
        decode_utf8(text, pos);
    }
    return text.substr(0, pos);
}

// Only the text is lowered, so a capital in lower_word would match nothing. An empty word is found
// in every text, even an empty one.
bool contains_ascii_without_case(std::string_view text, std::string_view lower_word) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    // Adding on the left avoids the unsigned wrap that text.size() - lower_word.size() would give
    // for a text shorter than the word.
    for (std::size_t at = 0; at + lower_word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < lower_word.size() && lower(text[at + i]) == lower_word[i]) {
            ++i;
        }
        if (i == lower_word.size()) {
            return true;
        }
    }
    return false;
}

}  // namespace quorvane
