/*
 * Keeps cookies in two indexes under one mutex: by identity, with the line and the time of last
 * use, and by site, ordered by that time. A transfer takes a copy of the valid lines, and its
 * changes are later merged as the difference between that copy and its final cookies. The private
 * methods keep both indexes in step and rely on the caller holding the lock. Time of use is a
 * counter raised for each use, so no two cookies share a value and the lowest in a site is its
 * least recently used.
 */
#include "services/net/cookie_jar.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <ctime>
#include <optional>
#include <set>
#include <string_view>

namespace quorvane {

namespace {

// libcurl writes this in front of the domain of an HttpOnly cookie, so such a line is a cookie and
// not a comment.
constexpr std::string_view HTTP_ONLY_PREFIX = "#HttpOnly_";
constexpr std::size_t FIELD_COUNT = 7;

// The order is that of the fields in a line, since the values index the array directly.
enum Field { DOMAIN, SUBDOMAINS, PATH, SECURE, EXPIRY, NAME, VALUE };

// The seven fields of a line, or nothing for a line of another shape.
std::optional<std::array<std::string_view, FIELD_COUNT>> fields_of(std::string_view line) {
    std::array<std::string_view, FIELD_COUNT> fields;
    // Cuts six fields at tabs and leaves the rest as the value, further tabs included. A line with
    // fewer than six tabs is refused. The views point into the caller's line.
    for (std::size_t index = 0; index + 1 < FIELD_COUNT; ++index) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            return std::nullopt;
        }
        fields[index] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    fields[VALUE] = line;
    return fields;
}

// Two lines with the same identity are the same cookie: a later one replaces the earlier.
std::optional<std::string> identity_of(std::string_view line) {
    const auto fields = fields_of(line);
    if (!fields) {
        return std::nullopt;
    }
    // The HttpOnly prefix, a leading dot and the case of the domain do not tell cookies apart:
    // #HttpOnly_.Example.com with path / and name sid gives example.com, / and sid, joined by
    // tabs. Path and name keep their case.
    std::string_view domain = (*fields)[DOMAIN];
    if (domain.starts_with(HTTP_ONLY_PREFIX)) {
        domain.remove_prefix(HTTP_ONLY_PREFIX.size());
    }
    if (domain.starts_with('.')) {
        domain.remove_prefix(1);
    }
    std::string identity;
    for (const char c : domain) {
        identity += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    identity.append("\t").append((*fields)[PATH]).append("\t").append((*fields)[NAME]);
    return identity;
}

// The last two labels of the domain that starts the identity.
std::string_view site_of(std::string_view identity) {
    const std::string_view domain = identity.substr(0, identity.find('\t'));
    const std::size_t last_dot = domain.rfind('.');
    // A leading dot is handled here because searching before position 0 would wrap around.
    // Otherwise a.b.example.com gives example.com, and localhost stays whole.
    if (last_dot == std::string_view::npos || last_dot == 0) {
        return domain;
    }
    const std::size_t dot_before = domain.rfind('.', last_dot - 1);
    return dot_before == std::string_view::npos ? domain : domain.substr(dot_before + 1);
}

// The host name of a URL's authority, in lower case: without user information and port.
std::string host_name_of(std::string_view authority) {
    authority.remove_prefix(std::min(authority.size(), authority.rfind('@') + 1));
    authority = authority.substr(
        0, authority.starts_with('[') ? authority.find(']') + 1 : authority.find(':'));
    std::string host;
    for (const char c : authority) {
        host += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return host;
}

// Whether a request to `host` sends cookies of the domain that starts the identity: the
// domain itself or one of its subdomains (a host-only cookie counts alike; close enough for
// telling recent cookies from old ones).
bool domain_matches(std::string_view host, std::string_view identity) {
    const std::string_view domain = identity.substr(0, identity.find('\t'));
    return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                              host[host.size() - domain.size() - 1] == '.');
}

// Session cookies (expiry 0) last as long as the jar.
bool has_expired(std::string_view line, std::time_t now) {
    const auto fields = fields_of(line);
    if (!fields) {
        return true;
    }
    const std::string_view expiry = (*fields)[EXPIRY];
    long long seconds = 0;
    const auto [end, error] =
        std::from_chars(expiry.data(), expiry.data() + expiry.size(), seconds);
    // An expiry that is not entirely a number, or overflows, counts as expired, like a line of the
    // wrong shape. A cookie expiring exactly now is still valid.
    if (error != std::errc() || end != expiry.data() + expiry.size()) {
        return true;
    }
    return seconds != 0 && seconds < now;
}

}  // namespace

std::vector<std::string> CookieJar::lines(std::string_view request_host) {
    const std::time_t now = std::time(nullptr);
    const std::string host = host_name_of(request_host);
    std::lock_guard guard(lock_);
    std::vector<std::string> valid;
    valid.reserve(cookies_.size());
    for (auto cookie = cookies_.begin(); cookie != cookies_.end();) {
        if (has_expired(cookie->second.line, now)) {
            // The iterator moves on before the call, because erasing invalidates the one passed
            // in.
            erase(cookie++);
            continue;
        }
        valid.push_back(cookie->second.line);
        if (!host.empty() && domain_matches(host, cookie->first)) {
            // Changes only the stamp and the site index, so the iteration over the cookies is not
            // disturbed.
            use(*cookie);
        }
        ++cookie;
    }
    return valid;
}

void CookieJar::apply_changes(const std::vector<std::string>& before,
                              const std::vector<std::string>& after) {
    const std::set<std::string_view> unchanged(before.begin(), before.end());
    std::set<std::string> still_there;
    std::lock_guard guard(lock_);
    for (const std::string& line : after) {
        std::optional<std::string> identity = identity_of(line);
        if (!identity) {
            continue;
        }
        still_there.insert(*identity);
        // An unchanged line is skipped: storing it could overwrite a newer value from another
        // transfer, and would wrongly count as a use.
        if (!unchanged.contains(line)) {
            store(std::move(*identity), line);
        }
    }
    // Runs after the first loop because a cookie counts as deleted only if its identity is nowhere
    // in the final lines; a changed value alone keeps it.
    for (const std::string& line : before) {
        const std::optional<std::string> identity = identity_of(line);
        if (!identity || still_there.contains(*identity)) {
            continue;
        }
        const auto stored = cookies_.find(*identity);
        if (stored != cookies_.end() && stored->second.line == line) {
            erase(stored);
        }
    }
}

void CookieJar::store(std::string identity, const std::string& line) {
    const auto stored = cookies_.find(identity);
    if (stored != cookies_.end()) {
        stored->second.line = line;
        use(*stored);
        return;
    }
    const std::string site(site_of(identity));
    // Must come before the site's entry is looked up, as eviction can erase that entry with its
    // last cookie. The site is a copy because the identity is moved away below.
    evict_for(site);
    const std::uint64_t now = ++uses_;
    sites_[site].emplace(now, identity);
    cookies_.emplace(std::move(identity), Cookie{line, now});
}

// The cookie must already be in both indexes. Its old stamp is removed before the new one goes in,
// or the identity would be listed twice.
void CookieJar::use(Cookies::value_type& cookie) {
    SiteCookies& site_cookies = sites_.find(site_of(cookie.first))->second;
    site_cookies.erase(cookie.second.last_use);
    cookie.second.last_use = ++uses_;
    site_cookies.emplace(cookie.second.last_use, cookie.first);
}

void CookieJar::evict_for(std::string_view site) {
    auto fullest = sites_.find(site);
    // A site at its own cap gives up a cookie even if the jar has room. Below that cap, nothing
    // goes until the jar itself is full.
    if (fullest == sites_.end() || fullest->second.size() < MAX_COOKIES_PER_SITE) {
        if (cookies_.size() < MAX_COOKIES) {
            return;
        }
        // Of sites holding as many, the one whose least recently used cookie is the oldest.
        fullest = std::max_element(sites_.begin(), sites_.end(), [](const auto& a, const auto& b) {
            // The later first stamp ranks lower, so of two sites with 30 cookies whose oldest
            // stamps are 5 and 9, the one with 5 is chosen.
            return a.second.size() != b.second.size()
                       ? a.second.size() < b.second.size()
                       : a.second.begin()->first > b.second.begin()->first;
        });
    }
    erase(cookies_.find(fullest->second.begin()->second));
}

void CookieJar::erase(Cookies::iterator cookie) {
    const auto site = sites_.find(site_of(cookie->first));
    site->second.erase(cookie->second.last_use);
    // No site may stay with an empty list, since evict_for() reads the first entry without
    // checking.
    if (site->second.empty()) {
        sites_.erase(site);
    }
    cookies_.erase(cookie);
}

}  // namespace quorvane
