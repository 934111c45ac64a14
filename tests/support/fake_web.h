#pragma once

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "services/net/http_session.h"

namespace quorvane::testing {

// The local fake web (tests/fakeweb/fakeweb.py) running for the life of this object: an
// HTTPS-intercepting proxy on a loopback port that answers from `scenario` (format in
// tests/fakeweb/README.md). Relative body_file paths are read from `scenario_dir`, which
// defaults to tests/fakeweb. The constructor waits until the proxy accepts connections and
// throws std::runtime_error if it does not start within a few seconds.
class FakeWeb {
  public:
    explicit FakeWeb(const nlohmann::json& scenario, std::string scenario_dir = {});
    ~FakeWeb();
    FakeWeb(const FakeWeb&) = delete;
    FakeWeb& operator=(const FakeWeb&) = delete;

    // Settings that send a session's requests through this fake web and trust its CA.
    HttpSettings http_settings() const;
    std::string proxy_url() const;
    std::string ca_bundle() const;

    // Every request served so far, oldest first, as logged by the fake web: host, method,
    // path, query, headers (a list of [name, value] in the order sent) and cookie (null when
    // none was sent). A request is logged before its response is sent.
    std::vector<nlohmann::json> requests() const;

  private:
    void stop();

    std::filesystem::path state_dir_;
    pid_t pid_ = -1;
    int stdin_pipe_ = -1;
    int port_ = 0;
};

}  // namespace quorvane::testing
