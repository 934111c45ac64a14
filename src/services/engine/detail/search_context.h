#pragma once

#include "services/engine/engine_settings.h"
#include "services/engine/search_log.h"
#include "services/net/http_session.h"

namespace quorvane {

// What the work for one platform shares with the engine that runs it: the session it fetches
// through, the settings, and the log it reports to.
struct SearchContext {
    HttpSession& session;
    const EngineSettings& settings;
    SearchLog& log;
};

}  // namespace quorvane
