#pragma once

#include <chrono>

#include "services/net/http_session.h"

namespace quorvane {

// How the engine talks to the platforms: the HTTP session's settings and the time a search
// page and an ad page may take.
struct EngineSettings {
    HttpSettings http;
    RequestTimeouts page_timeouts{std::chrono::seconds(14), std::chrono::seconds(60)};
    RequestTimeouts ad_timeouts{std::chrono::seconds(10), std::chrono::seconds(30)};
};

}  // namespace quorvane
