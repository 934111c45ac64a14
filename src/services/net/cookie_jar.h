#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quorvane {

// The session's cookies between transfers, as lines of libcurl's cookie-file format
// ("domain TAB subdomains TAB path TAB secure TAB expiry TAB name TAB value"). libcurl does
// not support sharing its own cookie store between threads, so every transfer starts from a
// copy of the jar and hands back what it changed. Safe for concurrent use.
class CookieJar {
  public:
    // Beyond these many cookies in all, or for one site (the last two labels of the cookie's
    // domain), new ones are ignored; existing ones still change. Every request hands the whole
    // jar to libcurl, whose cost grows with the square of its size, so one site setting
    // thousands would otherwise slow every later request down and crowd the others out.
    static constexpr std::size_t MAX_COOKIES = 1000;
    static constexpr std::size_t MAX_COOKIES_PER_SITE = 180;

    // The cookies still valid now; expired ones are dropped.
    std::vector<std::string> lines();

    // Records what one transfer did: `before` are the lines it started with, `after` its
    // cookies at the end. A cookie set or changed is stored; one missing from `after` was
    // deleted or expired, and is removed unless another transfer has changed it meanwhile.
    void apply_changes(const std::vector<std::string>& before,
                       const std::vector<std::string>& after);

  private:
    void erase(std::map<std::string, std::string>::iterator cookie);

    std::mutex lock_;
    std::map<std::string, std::string> cookies_;  // identity (domain, path, name) -> line
    std::map<std::string, std::size_t, std::less<>> cookies_per_site_;
};

}  // namespace quorvane
