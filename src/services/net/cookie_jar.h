#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The session's cookies between transfers, as lines of libcurl's cookie-file format
// ("domain TAB subdomains TAB path TAB secure TAB expiry TAB name TAB value"). libcurl does
// not support sharing its own cookie store between threads, so every transfer starts from a
// copy of the jar and hands back what it changed. Safe for concurrent use.
class CookieJar {
  public:
    // At most these many cookies in all, and for one site (the last two labels of the
    // cookie's domain). A new cookie beyond the site's cap takes the place of that site's least
    // recently used one; beyond the jar's cap, of the least recently used one of the site that
    // holds the most. So other sites can never crowd a platform's own cookies (its consent
    // cookie, say) out. A cookie is used when a response sets or changes it, or a request sends
    // it. Every request hands the whole jar to libcurl, whose cost grows with the square of its
    // size, hence the caps.
    static constexpr std::size_t MAX_COOKIES = 1000;
    static constexpr std::size_t MAX_COOKIES_PER_SITE = 180;

    // The cookies still valid now; expired ones are dropped. Those of the domain of
    // `request_host` (a URL's authority) and its parents count as used by that request.
    std::vector<std::string> lines(std::string_view request_host = {});

    // Records what one transfer did: `before` are the lines it started with, `after` its
    // cookies at the end. A cookie set or changed is stored; one missing from `after` was
    // deleted or expired, and is removed unless another transfer has changed it meanwhile.
    void apply_changes(const std::vector<std::string>& before,
                       const std::vector<std::string>& after);

  private:
    struct Cookie {
        std::string line;
        std::uint64_t last_use;
    };
    // The identities of one site's cookies by their last use, least recent first.
    using SiteCookies = std::map<std::uint64_t, std::string>;
    using Cookies = std::map<std::string, Cookie>;

    void store(std::string identity, const std::string& line);
    void use(Cookies::value_type& cookie);
    void erase(Cookies::iterator cookie);
    // Makes room for one more cookie of `site`, if the jar or the site is full.
    void evict_for(std::string_view site);

    std::mutex lock_;
    Cookies cookies_;  // identity (domain, path, name) -> cookie
    std::map<std::string, SiteCookies, std::less<>> sites_;
    std::uint64_t uses_ = 0;  // the clock of last_use
};

}  // namespace quorvane
