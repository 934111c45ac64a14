#include "support/network_guard.h"

#include <array>
#include <cstdlib>
#include <string>

namespace quorvane::testing {

namespace {

// The variables by which libcurl picks the proxy of a session that sets none (http_proxy is
// read in lower case only).
constexpr std::array PROXY_VARIABLES{"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                     "ALL_PROXY"};
// The hosts for which libcurl goes straight to the host when the proxy comes from the variables.
constexpr std::array NO_PROXY_VARIABLES{"no_proxy", "NO_PROXY"};

// Before main, while the program has one thread.
[[maybe_unused]] const bool GUARDED = [] {
    for (const char* name : NO_PROXY_VARIABLES) {
        unsetenv(name);
    }
    const std::string closed_port = "http://" + std::string(OUTSIDE_THE_FAKE_WEB) + ":1";
    for (const char* name : PROXY_VARIABLES) {
        setenv(name, closed_port.c_str(), 1);
    }
    return true;
}();

}  // namespace

}  // namespace quorvane::testing
