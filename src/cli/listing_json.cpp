#include "cli/listing_json.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "services/text/utf8.h"

namespace quorvane::cli {

nlohmann::ordered_json listing_json(const Listing& listing) {
    return {
        {"title", listing.title},     {"brand", listing.brand},
        {"model", listing.model},     {"type", listing.type},
        {"price", listing.price},     {"currency", listing.currency},
        {"country", listing.country}, {"platform", listing.platform},
        {"state", listing.state},     {"url", listing.url},
        {"date", listing.date},       {"score", listing.score},
    };
}

std::string json_line(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// Whether json_line writes the text as it is between quotes: well-formed UTF-8 without a
// control character, quote or backslash. A U+FFFD already in the text is taken for an
// ill-formed sequence, which only sends it the slow way.
// Whether none of the eight bytes is beyond ASCII, below a space, a quote or a backslash (the
// byte tests of "Bit Twiddling Hacks"; a false alarm only sends the bytes the slow way).
bool plain_ascii_word(std::uint64_t word) {
    constexpr std::uint64_t ONES = 0x0101010101010101;
    constexpr std::uint64_t HIGHS = 0x8080808080808080;
    const auto has_zero_byte = [](std::uint64_t x) { return ((x - ONES) & ~x & HIGHS) != 0; };
    const bool beyond_ascii = (word & HIGHS) != 0;
    const bool below_space = ((word - ONES * ' ') & ~word & HIGHS) != 0;
    return !beyond_ascii && !below_space && !has_zero_byte(word ^ (ONES * '"')) &&
           !has_zero_byte(word ^ (ONES * '\\'));
}

bool written_verbatim(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::uint64_t word;
        if (text.size() - pos >= sizeof word) {
            std::memcpy(&word, text.data() + pos, sizeof word);
            if (plain_ascii_word(word)) {
                pos += sizeof word;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte >= 0x80) {
            if (decode_utf8_sequence(text, pos) == REPLACEMENT_CHARACTER) {
                return false;
            }
        } else if (byte < 0x20 || byte == '"' || byte == '\\') {
            return false;
        } else {
            ++pos;
        }
    }
    return true;
}

// A field's key comes with what precedes it: the opening brace or the separating comma.
void append_string(std::string& line, std::string_view key, const std::string& text) {
    line.append(key);
    if (written_verbatim(text)) {
        line.append("\"").append(text).append("\"");
    } else {
        line.append(json_line(text));
    }
}

void append_number(std::string& line, std::string_view key, std::int64_t number) {
    line.append(key);
    char digits[24];
    const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
    line.append(digits, end);
}

// The keys, quotes, separators and numbers of a line take less than this.
constexpr std::size_t JSON_LINE_FRAME = 200;

}  // namespace

std::string listing_json_line(const Listing& listing) {
    std::string line;
    line.reserve(JSON_LINE_FRAME + listing.title.size() + listing.brand.size() +
                 listing.model.size() + listing.type.size() + listing.currency.size() +
                 listing.country.size() + listing.platform.size() + listing.state.size() +
                 listing.url.size() + listing.date.size());
    append_string(line, "{\"title\":", listing.title);
    append_string(line, ",\"brand\":", listing.brand);
    append_string(line, ",\"model\":", listing.model);
    append_string(line, ",\"type\":", listing.type);
    append_number(line, ",\"price\":", listing.price);
    append_string(line, ",\"currency\":", listing.currency);
    append_string(line, ",\"country\":", listing.country);
    append_string(line, ",\"platform\":", listing.platform);
    append_string(line, ",\"state\":", listing.state);
    append_string(line, ",\"url\":", listing.url);
    append_string(line, ",\"date\":", listing.date);
    append_number(line, ",\"score\":", listing.score);
    line.append("}");
    return line;
}

}  // namespace quorvane::cli
