#include "cli/listing_json.h"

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
bool written_verbatim(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x20 || byte == '"' || byte == '\\') {
            return false;
        }
        if (decode_utf8(text, pos) == REPLACEMENT_CHARACTER) {
            return false;
        }
    }
    return true;
}

void append_string(std::string& line, std::string_view key, const std::string& text) {
    line += '"';
    line += key;
    line += "\":";
    if (written_verbatim(text)) {
        line += '"';
        line += text;
        line += '"';
    } else {
        line += json_line(text);
    }
}

void append_number(std::string& line, std::string_view key, std::int64_t number) {
    line += '"';
    line += key;
    line += "\":";
    line += std::to_string(number);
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
    line += '{';
    append_string(line, "title", listing.title);
    line += ',';
    append_string(line, "brand", listing.brand);
    line += ',';
    append_string(line, "model", listing.model);
    line += ',';
    append_string(line, "type", listing.type);
    line += ',';
    append_number(line, "price", listing.price);
    line += ',';
    append_string(line, "currency", listing.currency);
    line += ',';
    append_string(line, "country", listing.country);
    line += ',';
    append_string(line, "platform", listing.platform);
    line += ',';
    append_string(line, "state", listing.state);
    line += ',';
    append_string(line, "url", listing.url);
    line += ',';
    append_string(line, "date", listing.date);
    line += ',';
    append_number(line, "score", listing.score);
    line += '}';
    return line;
}

}  // namespace quorvane::cli
