/*
 * Turns bytes in a named, declared or guessed charset into UTF-8 with ICU. For a body, candidate
 * labels are tried in a fixed order and the first that opens a converter decides; if none does,
 * the content type chooses between a fixed fallback and detection. For a given label there is no
 * second choice, and a failure to open it throws. Both paths meet in open_converter(), which
 * normalises and filters the label, and then in convert(), which does the work. Converters belong
 * to one call, so calls share no changing state.
 */
#include "services/net/charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvane {

namespace {

// Labels that browsers decode as windows-1252 (WHATWG Encoding Standard), so that bytes
// 0x80-0x9F keep their windows-1252 meaning (0x80 is the euro sign).
constexpr std::array<std::string_view, 17> WINDOWS_1252_LABELS = {
    "ansi_x3.4-1968", "ascii",           "cp1252",     "cp819",     "csisolatin1",
    "ibm819",         "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",
    "iso_8859-1",     "iso_8859-1:1987", "l1",         "latin1",    "us-ascii",
    "windows-1252",   "x-cp1252"};

constexpr std::string_view FALLBACK_CHARSET = "windows-1252";
// Compared after trimming: a label of 40 characters may still reach ICU, one of 41 is refused.
constexpr std::size_t MAX_LABEL_LENGTH = 40;
constexpr std::size_t PRESCAN_BYTES = 1024;
// 65536 bytes bound the cost of detection and keep the sample's size well within the int32_t that
// ICU takes.
constexpr std::size_t DETECTION_BYTES = 64 * 1024;
// Serves twice: to recognise UTF-8 input, and to find a decoded U+FEFF at the start of converted
// output.
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

struct DetectorCloser {
    void operator()(UCharsetDetector* detector) const { ucsdet_close(detector); }
};

// Changes ASCII letters only, whatever the locale, and keeps the length, so offsets found in
// lowered text also hold in the original.
char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), ascii_lower);
    return result;
}

// Quotes need not pair up, and spaces inside them go too. The result is a view into the caller's
// text, empty if nothing else was there.
std::string_view strip_spaces_and_quotes(std::string_view text) {
    while (!text.empty() &&
           (is_space(text.front()) || text.front() == '"' || text.front() == '\'')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (is_space(text.back()) || text.back() == '"' || text.back() == '\'')) {
        text.remove_suffix(1);
    }
    return text;
}

// The prefix must be given in lower case, because only the text is lowered.
bool starts_with_icase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

// ICU's default writes U+001A for some invalid single bytes (in Shift_JIS or EUC-KR, say);
// this writes U+FFFD for every unassigned or illegal sequence.
void write_replacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* error) {
    // The reasons after UCNV_IRREGULAR are reset, close and clone notices, not bad input, so
    // nothing must be written for them.
    if (reason > UCNV_IRREGULAR) {
        return;
    }
    static constexpr UChar REPLACEMENT = 0xFFFD;
    *error = U_ZERO_ERROR;
    // ICU enters the callback with the error already set. Without clearing it first, this write
    // would do nothing and the conversion would stop at the bad sequence.
    ucnv_cbToUWriteUChars(args, &REPLACEMENT, 1, 0, error);
}

// The charset ICU should use for a label, windows-1252 for its WHATWG aliases.
std::string canonical_label(std::string_view label) {
    // The table holds bare lower-case names, so trimming and lowering must come before the search:
    // "Latin1" in quotes becomes latin1 and then windows-1252.
    std::string name = lower(strip_spaces_and_quotes(label));
    if (std::find(WINDOWS_1252_LABELS.begin(), WINDOWS_1252_LABELS.end(), name) !=
        WINDOWS_1252_LABELS.end()) {
        return std::string(FALLBACK_CHARSET);
    }
    return name;
}

// ICU reads a name with a path separator or a comma as a converter file or options, so
// only plain labels, as charset names are, reach it.
bool is_plain_label(std::string_view name) {
    // Expects a name already lowered by canonical_label(): upper-case letters are refused here, as
    // is an empty name.
    return !name.empty() && name.size() <= MAX_LABEL_LENGTH &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                      c == '.' || c == ':' || c == '+';
           });
}

// Returns null both for a label refused here and for one ICU does not know, so callers can go on
// to another label or report it.
Converter open_converter(std::string_view label) {
    const std::string name = canonical_label(label);
    if (!is_plain_label(name)) {
        return nullptr;
    }
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) {
        return nullptr;
    }
    // Affects only the direction to Unicode, which is the one convert() uses the source converter
    // for.
    ucnv_setToUCallBack(converter.get(), write_replacement, nullptr, nullptr, nullptr, &status);
    return converter;
}

std::string convert(std::string_view bytes, UConverter* source) {
    UErrorCode status = U_ZERO_ERROR;
    Converter utf8(ucnv_open("UTF-8", &status));
    // A first guess, not a limit: 100 bytes get 166, but 100 windows-1252 euro signs need 300, so
    // the loop doubles the buffer once to 332. The 16 keeps the size above zero, without which
    // doubling would not grow it.
    std::string output(bytes.size() + bytes.size() / 2 + 16, '\0');
    std::array<UChar, 1024> pivot;
    // These two pointers delimit UTF-16 text already decoded but not yet written. They must live
    // across the calls, or text waiting when the output fills up would be lost.
    UChar* pivot_source = pivot.data();
    UChar* pivot_target = pivot.data();
    const char* input = bytes.data();
    char* target = output.data();
    // True for the first call only: a reset while resuming would discard the state the converters
    // hold between calls.
    bool reset = true;
    while (true) {
        // ICU functions return at once when given a failed status, so the overflow of the previous
        // round must be cleared.
        status = U_ZERO_ERROR;
        ucnv_convertEx(utf8.get(), source, &target, output.data() + output.size(), &input,
                       bytes.data() + bytes.size(), pivot.data(), &pivot_source, &pivot_target,
                       pivot.data() + pivot.size(), reset, true, &status);
        reset = false;
        // Success ends the loop, and so does any error other than a full buffer; what was written
        // up to then is kept.
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            break;
        }
        // Resizing may move the string's storage, so the position is saved as an offset and the
        // pointer rebuilt from it.
        const std::size_t written = target - output.data();
        output.resize(output.size() * 2);
        target = output.data() + written;
    }
    output.resize(target - output.data());
    // A byte-order mark marks the encoding, it is not text.
    if (output.starts_with(UTF8_BOM)) {
        // Tested on the output, so a mark decoded from UTF-16LE goes as well. The three UTF-8 mark
        // bytes read as windows-1252 come out as six other bytes and stay.
        output.erase(0, UTF8_BOM.size());
    }
    return output;
}

std::optional<std::string> content_type_charset(std::string_view content_type) {
    const std::string lowered = lower(content_type);
    const auto at = lowered.find("charset=");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // The offset comes from the lowered copy, and 8 is the length of "charset=". From text/html;
    // charset="UTF-8"; x=1 this leaves "UTF-8"; x=1, the next line cuts at the semicolon, and the
    // quotes go last. An empty value is returned as an empty label, not as nothing;
    // open_converter() then refuses it.
    std::string_view value = std::string_view(content_type).substr(at + 8);
    value = value.substr(0, value.find(';'));
    return std::string(strip_spaces_and_quotes(value));
}

// The UTF-16 names state the byte order, so ICU decodes the mark itself as U+FEFF, which convert()
// then removes.
std::optional<std::string> bom_charset(std::string_view body) {
    if (body.starts_with(UTF8_BOM)) {
        return "UTF-8";
    }
    if (body.starts_with("\xFE\xFF")) {
        return "UTF-16BE";
    }
    if (body.starts_with("\xFF\xFE")) {
        return "UTF-16LE";
    }
    return std::nullopt;
}

// The value is a view into the tag's text and must not outlive it; the name is a lowered copy.
struct Attribute {
    std::string name;
    std::string_view value;
};

// The attributes of a tag whose text starts after its name and ends before its ">".
std::vector<Attribute> tag_attributes(std::string_view tag) {
    std::vector<Attribute> attributes;
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (is_space(tag[i]) || tag[i] == '/')) {
            ++i;
        }
        const std::size_t name_start = i;
        while (i < tag.size() && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '/') {
            ++i;
        }
        Attribute attribute{lower(tag.substr(name_start, i - name_start)), {}};
        while (i < tag.size() && is_space(tag[i])) {
            ++i;
        }
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && is_space(tag[i])) {
                ++i;
            }
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                // Only the same kind of quote closes the value, so the other kind may appear
                // inside. With no closing quote the value runs to the end of the tag, and the
                // index then lands one past it, which the loop conditions allow for.
                const std::size_t close = tag.find(tag[i], i + 1);
                const std::size_t end = close == std::string_view::npos ? tag.size() : close;
                attribute.value = tag.substr(i + 1, end - i - 1);
                i = end + 1;
            } else {
                const std::size_t value_start = i;
                // A slash does not end an unquoted value, so content=text/html keeps its whole
                // type.
                while (i < tag.size() && !is_space(tag[i])) {
                    ++i;
                }
                attribute.value = tag.substr(value_start, i - value_start);
            }
        }
        if (!attribute.name.empty()) {
            attributes.push_back(std::move(attribute));
        } else if (i == name_start) {
            // Makes sure that a pass which consumed nothing still moves on, so the loop ends.
            ++i;
        }
    }
    return attributes;
}

// A charset attribute decides at once, wherever it stands. The http-equiv and content attributes
// may come in either order, so they are weighed only after the loop; content alone, as in a
// description tag, declares nothing.
std::optional<std::string> meta_tag_charset(std::string_view tag) {
    bool content_type_equiv = false;
    std::optional<std::string> from_content;
    for (const auto& attribute : tag_attributes(tag)) {
        if (attribute.name == "charset") {
            return std::string(strip_spaces_and_quotes(attribute.value));
        }
        if (attribute.name == "http-equiv") {
            content_type_equiv = lower(strip_spaces_and_quotes(attribute.value)) == "content-type";
        } else if (attribute.name == "content") {
            from_content = content_type_charset(attribute.value);
        }
    }
    return content_type_equiv ? from_content : std::nullopt;
}

// The charset a <meta charset> or http-equiv Content-Type declares in the first bytes.
std::optional<std::string> meta_charset(std::string_view body) {
    const std::string head = lower(body.substr(0, PRESCAN_BYTES));
    std::size_t at = 0;
    while ((at = head.find("<meta", at)) != std::string::npos) {
        const std::size_t attributes_start = at + 5;
        const std::size_t end = head.find('>', attributes_start);
        // The tag is not closed within the prescanned bytes, so its attributes may be cut off; no
        // later tag can be complete either.
        if (end == std::string::npos) {
            break;
        }
        // The character after the name must end it, which keeps <metadata> from passing as <meta>.
        if (attributes_start == end || is_space(head[attributes_start]) ||
            head[attributes_start] == '/') {
            // The first tag that declares a charset settles the search, even if ICU turns out not
            // to know the label.
            auto charset = meta_tag_charset(body.substr(attributes_start, end - attributes_start));
            if (charset) {
                // A page that could be read as ASCII to find this is not UTF-16.
                if (starts_with_icase(*charset, "utf-16")) {
                    return "UTF-8";
                }
                return charset;
            }
        }
        at = end;
    }
    return std::nullopt;
}

// U8_NEXT advances the index and gives a negative value for an ill-formed sequence, including one
// cut off at the end. Empty and pure ASCII input count as valid.
bool is_valid_utf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int64_t length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::string detected_charset(std::string_view body) {
    // Checks the whole body, not just the sample, so one bad byte far into it still sends it to
    // the detector.
    if (is_valid_utf8(body)) {
        return "UTF-8";
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    const std::string_view sample = body.substr(0, DETECTION_BYTES);
    ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &status);
    const UCharsetMatch* match = ucsdet_detect(detector.get(), &status);
    // One check covers the calls above, since ICU functions do nothing once the status has failed.
    // No match is possible without an error.
    if (U_FAILURE(status) || match == nullptr) {
        return std::string(FALLBACK_CHARSET);
    }
    // The name belongs to the detector, so it is copied into a string before the detector closes.
    const char* name = ucsdet_getName(match, &status);
    return U_SUCCESS(status) && name != nullptr ? std::string(name) : std::string(FALLBACK_CHARSET);
}

bool is_text_type(std::string_view content_type) {
    return starts_with_icase(strip_spaces_and_quotes(content_type), "text/");
}

}  // namespace

std::string decode_body(std::string_view body, std::string_view content_type) {
    // The list order is the precedence. All three lookups run before the loop starts, even when
    // the first label is usable.
    for (const auto& declared :
         {content_type_charset(content_type), bom_charset(body), meta_charset(body)}) {
        if (declared) {
            if (Converter converter = open_converter(*declared)) {
                return convert(body, converter.get());
            }
        }
    }
    const std::string fallback =
        is_text_type(content_type) ? std::string(FALLBACK_CHARSET) : detected_charset(body);
    Converter converter = open_converter(fallback);
    // Detection may name a charset that does not open; the fixed fallback then takes over.
    if (!converter) {
        converter = open_converter(FALLBACK_CHARSET);
    }
    return convert(body, converter.get());
}

// Bad bytes do not throw, as the converter replaces them; only a label that opens no converter
// does.
std::string decode_as(std::string_view bytes, std::string_view charset) {
    Converter converter = open_converter(charset);
    if (!converter) {
        throw std::invalid_argument("unknown charset: " + std::string(charset));
    }
    return convert(bytes, converter.get());
}

}  // namespace quorvane
