/*
 * Splits, resolves, escapes and decodes URLs as text, with no network access. The functions that
 * need a URL's components go through split_url, whose result borrows from the text it was given,
 * while the query readers scan for the query themselves. Resolving a reference picks components
 * from it or from its base, cleans the path and composes a new string. Two escaping rules exist:
 * request_url leaves existing escapes alone so that a whole URL can be sent, while form_encode
 * escapes all but a small set for a single name or value. Decoding ends in a UTF-8 repair, so
 * callers get valid text even from broken escapes.
 */
#include "services/net/url.h"

#include <algorithm>
#include <optional>

#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

// The five components of RFC 3986 appendix B; an absent component differs from an empty one.
struct UrlParts {
    // All five are views into the URL given to split_url, so that text must outlive the parts.
    std::optional<std::string_view> scheme;
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

// ^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))? written out by hand.
UrlParts split_url(std::string_view url) {
    UrlParts parts;
    const std::size_t scheme_end = url.find_first_of(":/?#");
    if (scheme_end != std::string_view::npos && scheme_end > 0 && url[scheme_end] == ':') {
        parts.scheme = url.substr(0, scheme_end);
        url.remove_prefix(scheme_end + 1);
    }
    if (url.starts_with("//")) {
        url.remove_prefix(2);
        // When nothing follows the authority, find_first_of returns npos, and the minimum turns
        // that into the whole remaining length. remove_prefix needs this, since it must not be
        // given more than the view holds.
        const std::size_t end = std::min(url.find_first_of("/?#"), url.size());
        parts.authority = url.substr(0, end);
        url.remove_prefix(end);
    }
    const std::size_t path_end = std::min(url.find_first_of("?#"), url.size());
    parts.path = url.substr(0, path_end);
    url.remove_prefix(path_end);
    if (url.starts_with('?')) {
        url.remove_prefix(1);
        const std::size_t end = std::min(url.find('#'), url.size());
        parts.query = url.substr(0, end);
        url.remove_prefix(end);
    }
    if (url.starts_with('#')) {
        parts.fragment = url.substr(1);
    }
    return parts;
}

// Cuts the output at its last slash, slash included: "/a/b" becomes "/a", and "/a" becomes empty.
// With no slash the whole output goes, so surplus ".." segments cannot climb above the root.
void remove_last_segment(std::string& output) {
    const std::size_t last_slash = output.rfind('/');
    output.erase(last_slash == std::string::npos ? 0 : last_slash);
}

// RFC 3986 section 5.2.4, one pass over the input.
std::string remove_dot_segments(std::string_view input) {
    if (input.find('.') == std::string_view::npos) {
        return std::string(input);  // no dot segment to remove
    }
    std::string output;
    output.reserve(input.size());
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            // Only two of the three characters go, because the remaining slash starts the next
            // segment. The "/../" case below keeps its last slash for the same reason. For
            // "/a/b/../c" the output grows to "/a/b", falls back to "/a" and ends as "/a/c".
            input.remove_prefix(2);
        } else if (input == "/.") {
            output += '/';
            break;
        } else if (input.starts_with("/../")) {
            input.remove_prefix(3);
            remove_last_segment(output);
        } else if (input == "/..") {
            remove_last_segment(output);
            output += '/';
            break;
        } else if (input == "." || input == "..") {
            break;
        } else {
            // The search starts at 1 so that a leading slash stays with its segment. Starting at 0
            // would find that slash, move nothing and loop forever.
            const std::size_t segment_end = std::min(input.find('/', 1), input.size());
            output += input.substr(0, segment_end);
            input.remove_prefix(segment_end);
        }
    }
    return output;
}

// RFC 3986 section 5.2.3.
std::string merge_paths(const UrlParts& base, std::string_view reference_path) {
    if (base.authority && base.path.empty()) {
        return "/" + std::string(reference_path);
    }
    const std::size_t last_slash = base.path.rfind('/');
    if (last_slash == std::string_view::npos) {
        return std::string(reference_path);
    }
    // The reference replaces what follows the base's last slash: "/a/b" with "../c" gives
    // "/a/../c", whose dots the caller must still remove.
    return std::string(base.path.substr(0, last_slash + 1)) + std::string(reference_path);
}

// RFC 3986 section 5.3.
std::string compose_url(std::optional<std::string_view> scheme,
                        std::optional<std::string_view> authority, std::string_view path,
                        std::optional<std::string_view> query,
                        std::optional<std::string_view> fragment) {
    std::string url;
    url.reserve((scheme ? scheme->size() + 1 : 0) + (authority ? authority->size() + 2 : 0) +
                path.size() + (query ? query->size() + 1 : 0) +
                (fragment ? fragment->size() + 1 : 0));
    if (scheme) {
        url.append(*scheme).append(":");
    }
    if (authority) {
        url.append("//").append(*authority);
    }
    url.append(path);
    if (query) {
        url.append("?").append(*query);
    }
    if (fragment) {
        url.append("#").append(*fragment);
    }
    return url;
}

// Returns 0 to 15 for a hexadecimal digit in either case, and -1 for any other character, which
// decode uses to reject a malformed escape.
int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string decode(std::string_view text, bool plus_is_space) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text. A cut or malformed escape such as "%4" or "%zz" is
        // not an error: its percent sign is copied as it stands and the scan goes on with the next
        // character.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        // Only a literal plus becomes a space; an escaped one, "%2B", was handled above and stays
        // a plus.
        bytes += (plus_is_space && c == '+') ? ' ' : c;
    }
    // The repair waits for the whole text because one character may span several escapes: "%C3%A9"
    // is two bytes that are valid only together.
    return to_valid_utf8(bytes);
}

// The byte must be unsigned: shifting a negative char would index outside the digits. 0xE9 gives
// "%E9".
void append_escape(std::string& out, unsigned char byte) {
    static constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
    out += '%';
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
}

// What browsers escape before sending a URL: C0 controls, space, DEL, bytes beyond ASCII and
// " < > `, plus ^ { } in the path.
bool escaped_in_requests(unsigned char c, bool in_path) {
    return c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' ||
           (in_path && (c == '^' || c == '{' || c == '}'));
}

bool is_unreserved_in_forms(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-' || c == '~';
}

}  // namespace

std::string resolve_url(std::string_view base, std::string_view reference) {
    const UrlParts r = split_url(reference);
    if (r.scheme) {
        return compose_url(r.scheme, r.authority, remove_dot_segments(r.path), r.query, r.fragment);
    }
    const UrlParts b = split_url(base);
    if (r.authority) {
        return compose_url(b.scheme, r.authority, remove_dot_segments(r.path), r.query, r.fragment);
    }
    if (r.path.empty()) {
        // An empty path points at the base document itself, so its path is kept, and its query too
        // unless the reference brings one. A lone "?" counts as bringing one and clears the query.
        return compose_url(b.scheme, b.authority, b.path, r.query ? r.query : b.query, r.fragment);
    }
    const std::string path = r.path.starts_with('/') ? remove_dot_segments(r.path)
                                                     : remove_dot_segments(merge_paths(b, r.path));
    return compose_url(b.scheme, b.authority, path, r.query, r.fragment);
}

// Returns the whole authority, with any user information and port, or an empty view if there is
// none. The result points into the argument, so copy it if that text may go first.
std::string_view host_part(std::string_view url) {
    return split_url(url).authority.value_or(std::string_view());
}

// Lowercases ASCII letters only, independently of the locale, so that "HTTP" and "http" compare
// equal; empty when the URL has no scheme.
std::string url_scheme(std::string_view url) {
    std::string scheme(split_url(url).scheme.value_or(std::string_view()));
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return scheme;
}

std::string percent_decode(std::string_view text) {
    return decode(text, false);
}

std::string form_decode(std::string_view text) {
    return decode(text, true);
}

// The percent sign is not escaped, so existing escapes are not encoded twice and a second pass
// changes nothing.
std::string request_url(std::string_view url) {
    // The authority stays as written (libcurl converts an international host name itself).
    const std::optional<std::string_view> authority = split_url(url).authority;
    const std::size_t rest = authority ? authority->data() + authority->size() - url.data() : 0;
    std::string encoded(url.substr(0, rest));
    bool in_path = true;
    for (const char c : url.substr(rest)) {
        const auto byte = static_cast<unsigned char>(c);
        // Once false this stays false, so a later slash in the query does not bring back the
        // stricter path rules.
        in_path = in_path && c != '?' && c != '#';
        if (escaped_in_requests(byte, in_path)) {
            append_escape(encoded, byte);
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::string form_encode(std::string_view text) {
    std::string encoded;
    // Three bytes out for each byte in is the worst case, when everything is escaped.
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ') {
            encoded += '+';
        } else if (is_unreserved_in_forms(byte)) {
            encoded += c;
        } else {
            append_escape(encoded, byte);
        }
    }
    return encoded;
}

namespace {

// Calls `field` with the raw name and value of each field of the query that has both, in order,
// until it returns true.
template <typename Field>
void for_each_query_field(std::string_view url, Field field) {
    const std::size_t question_mark = url.find_first_of("?#");
    // A hash found first means that any later question mark belongs to the fragment, so there is
    // no query.
    if (question_mark == std::string_view::npos || url[question_mark] != '?') {
        return;
    }
    std::string_view query = url.substr(question_mark + 1);
    query = query.substr(0, std::min(query.find('#'), query.size()));
    while (true) {
        const std::size_t ampersand = query.find('&');
        const std::string_view raw = query.substr(0, ampersand);
        const std::size_t equals = raw.find('=');
        // Fields without "=" or with nothing after it are skipped. The first "=" splits, so
        // "a=b=c" gives "a" and "b=c".
        if (equals != std::string_view::npos && equals + 1 < raw.size() &&
            field(raw.substr(0, equals), raw.substr(equals + 1))) {
            return;
        }
        if (ampersand == std::string_view::npos) {
            return;
        }
        query.remove_prefix(ampersand + 1);
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> query_fields(std::string_view url) {
    std::vector<std::pair<std::string, std::string>> fields;
    for_each_query_field(url, [&fields](std::string_view name, std::string_view value) {
        fields.emplace_back(form_decode(name), form_decode(value));
        // Returning false keeps the walk going to the last field, so repeated names are all kept
        // in order.
        return false;
    });
    return fields;
}

// Returns the decoded value of the first match that has a non-empty value: "?q=&q=2" gives "2" for
// "q". The name must be passed in decoded form.
std::optional<std::string> query_field(std::string_view url, std::string_view name) {
    std::optional<std::string> found;
    for_each_query_field(url, [&](std::string_view raw_name, std::string_view value) {
        // Without "%" or "+", decoding changes only ill-formed UTF-8, which `name` is not.
        const bool plain = raw_name.find_first_of("%+") == std::string_view::npos;
        if (plain ? raw_name != name : form_decode(raw_name) != name) {
            return false;
        }
        found = form_decode(value);
        return true;
    });
    return found;
}

}  // namespace quorvane
