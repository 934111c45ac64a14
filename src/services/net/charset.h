#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// Decodes a response body to UTF-8: the charset named by the content type; else a byte-order
// mark; else a <meta charset> or http-equiv declaration in the first 1024 bytes; else
// windows-1252 for text/* types and ICU's detection (valid UTF-8 first) for the others.
// ISO-8859-1, latin1 and US-ASCII decode as windows-1252, as browsers do; an unknown label
// falls back like a missing one; invalid bytes become U+FFFD.
std::string decode_body(std::string_view body, std::string_view content_type);

// Decodes bytes from a named charset (any label ICU knows, with the same windows-1252 rule);
// invalid bytes become U+FFFD. A leading UTF-8 byte-order mark is dropped when the charset
// is UTF-8. Throws std::invalid_argument for an unknown charset name.
std::string decode_as(std::string_view bytes, std::string_view charset);

}  // namespace quorvane
