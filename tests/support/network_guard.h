#pragma once

#include <string_view>

namespace quorvane::testing {

// Every test program keeps its requests on this machine (network_guard.cpp, linked into each):
// before main it drops no_proxy and NO_PROXY, through which libcurl would go around the proxy
// variables for the hosts they name, and points the proxy variables at a closed loopback port of
// this host, so that a request sent without the fake web's settings fails at once with
// "Failed to connect to request-outside-the-fake-web.localhost port 1 ...". libcurl resolves
// *.localhost to the loopback itself, without a DNS query. The programs that a test starts
// (quorvane-cli, quorvane) inherit this environment.
inline constexpr std::string_view OUTSIDE_THE_FAKE_WEB = "request-outside-the-fake-web.localhost";

}  // namespace quorvane::testing
