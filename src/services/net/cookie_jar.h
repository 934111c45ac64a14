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
    // Beyond this many cookies, new ones are ignored (existing ones still change): a site
    // setting thousands would otherwise slow every later request down.
    static constexpr std::size_t MAX_COOKIES = 3000;

    // The cookies still valid now; expired ones are dropped.
    std::vector<std::string> lines();

    // Records what one transfer did: `before` are the lines it started with, `after` its
    // cookies at the end. A cookie set or changed is stored; one missing from `after` was
    // deleted or expired, and is removed unless another transfer has changed it meanwhile.
    void apply_changes(const std::vector<std::string>& before,
                       const std::vector<std::string>& after);

  private:
    std::mutex lock_;
    std::map<std::string, std::string> cookies_;  // identity (domain, path, name) -> line
};

}  // namespace quorvane
