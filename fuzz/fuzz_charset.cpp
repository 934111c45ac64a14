// Body decoding: any bytes with any charset label and any <meta> give valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "services/net/charset.h"
#include "services/text/unicode_text.h"

using quorvane::is_valid_utf8;
using quorvane::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input is a label, a newline, then the body (which may declare its own <meta>).
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Only the first newline separates: "utf-8\n<p>" gives the label "utf-8" and the body "<p>".
    // Without a newline the label is empty and the whole input is the body.
    const std::size_t newline = input.find('\n');
    const std::string_view label =
        newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
    const std::string_view body =
        newline == std::string_view::npos ? input : input.substr(newline + 1);

    // The label is tried bare and quoted, then two types name no charset at all. These calls stand
    // outside the try, so an exception from decode_body counts as a crash.
    for (const std::string& content_type :
         {"text/html; charset=" + std::string(label), std::string("application/octet-stream"),
          std::string("text/html"),
          "application/xhtml+xml; charset=\"" + std::string(label) + "\""}) {
        require(is_valid_utf8(quorvane::decode_body(body, content_type)),
                "decode_body gives valid UTF-8");
    }

    const bool never_a_charset = label.find('/') != std::string_view::npos ||
                                 label.find('\\') != std::string_view::npos ||
                                 label.find(',') != std::string_view::npos || label.size() >= 1000;
    // decode_as may refuse a label with invalid_argument, which is accepted for every input.
    // Reaching the second check means that it took the label, so the label must not be one of
    // those ruled out above.
    try {
        require(is_valid_utf8(quorvane::decode_as(body, label)), "decode_as gives valid UTF-8");
        require(!never_a_charset,
                "a label with a separator, a comma or 1,000 characters is unknown");
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
