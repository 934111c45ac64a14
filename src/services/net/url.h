#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// URL text utilities. They work on the text as it stands and never fail: a malformed URL is
// split, resolved and decoded like any other.
namespace quorvane {

// RFC 3986 section 5.2 resolution of a reference against a base URL, both split with the
// regular expression of appendix B. An absolute reference is returned unchanged (apart from
// dot-segment removal as section 5.2.2 requires).
std::string resolve_url(std::string_view base, std::string_view reference);

// The text between the "//" after the scheme and the next "/", "?" or "#" (port and user
// information included); empty when no "//" follows the scheme.
std::string_view host_part(std::string_view url);

// The scheme of the URL in lower case ("https"), empty when it has none.
std::string url_scheme(std::string_view url);

// "%XX" sequences to bytes, then the bytes read as UTF-8 (invalid sequences become U+FFFD).
// "+" stays "+".
std::string percent_decode(std::string_view text);

// Like percent_decode, but "+" becomes a space first (application/x-www-form-urlencoded).
std::string form_decode(std::string_view text);

// The URL as a request sends it, escaped as browsers do before sending: after the authority,
// C0 controls, space, DEL, bytes beyond ASCII and " < > ` become "%XX", and so do ^ { } in the
// path. Everything else stays, "%" included, so an already encoded URL is unchanged.
std::string request_url(std::string_view url);

// HTML form encoding of UTF-8 text: space as "+", ASCII letters, digits and _ . - ~ as they
// are, every other byte as "%XX" with upper-case hexadecimal digits.
std::string form_encode(std::string_view text);

// The query (after the first "?", before the next "#"; a "?" after a "#" starts none), split
// at "&" and each field at its first "=", names and values form-decoded. Fields without "="
// or with an empty value are dropped.
std::vector<std::pair<std::string, std::string>> query_fields(std::string_view url);

// The value of the first of those fields whose decoded name is `name` (well-formed UTF-8
// without U+FFFD), or nullopt; only the names that could decode to it are decoded.
std::optional<std::string> query_field(std::string_view url, std::string_view name);

}  // namespace quorvane
