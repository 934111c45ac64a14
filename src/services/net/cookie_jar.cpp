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

constexpr std::string_view HTTP_ONLY_PREFIX = "#HttpOnly_";
constexpr std::size_t FIELD_COUNT = 7;

enum Field { DOMAIN, SUBDOMAINS, PATH, SECURE, EXPIRY, NAME, VALUE };

// The seven fields of a line, or nothing for a line of another shape.
std::optional<std::array<std::string_view, FIELD_COUNT>> fields_of(std::string_view line) {
    std::array<std::string_view, FIELD_COUNT> fields;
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
    if (last_dot == std::string_view::npos || last_dot == 0) {
        return domain;
    }
    const std::size_t dot_before = domain.rfind('.', last_dot - 1);
    return dot_before == std::string_view::npos ? domain : domain.substr(dot_before + 1);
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
    if (error != std::errc() || end != expiry.data() + expiry.size()) {
        return true;
    }
    return seconds != 0 && seconds < now;
}

}  // namespace

std::vector<std::string> CookieJar::lines() {
    const std::time_t now = std::time(nullptr);
    std::lock_guard guard(lock_);
    std::vector<std::string> valid;
    valid.reserve(cookies_.size());
    for (auto cookie = cookies_.begin(); cookie != cookies_.end();) {
        if (has_expired(cookie->second.line, now)) {
            erase(cookie++);
        } else {
            valid.push_back(cookie->second.line);
            ++cookie;
        }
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
        if (!unchanged.contains(line)) {
            store(std::move(*identity), line);
        }
    }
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
    const std::uint64_t now = ++uses_;
    const std::string site(site_of(identity));
    const auto stored = cookies_.find(identity);
    if (stored != cookies_.end()) {
        SiteCookies& site_cookies = sites_[site];
        site_cookies.erase(stored->second.last_use);
        site_cookies.emplace(now, identity);
        stored->second = {line, now};
        return;
    }
    evict_for(site);
    sites_[site].emplace(now, identity);
    cookies_.emplace(std::move(identity), Cookie{line, now});
}

void CookieJar::evict_for(std::string_view site) {
    auto fullest = sites_.find(site);
    if (fullest == sites_.end() || fullest->second.size() < MAX_COOKIES_PER_SITE) {
        if (cookies_.size() < MAX_COOKIES) {
            return;
        }
        // Of sites holding as many, the one whose least recently used cookie is the oldest.
        fullest = std::max_element(sites_.begin(), sites_.end(), [](const auto& a, const auto& b) {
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
    if (site->second.empty()) {
        sites_.erase(site);
    }
    cookies_.erase(cookie);
}

}  // namespace quorvane
