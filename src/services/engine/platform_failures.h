#pragma once

#include "services/engine/platform_report.h"
#include "services/engine/search_engine.h"

namespace quorvane {

// Whether the platform answered nothing: its task failed, or it asked at least one source and
// every source it asked failed. A platform whose page answered without any ad did not fail,
// nor did one whose search was cancelled.
bool platform_failed(const PlatformReport& report);

// Whether the engine's last search asked at least one platform and every one failed.
bool every_platform_failed(const SearchEngine& engine);

}  // namespace quorvane
