#pragma once

#include "services/engine/search_engine.h"

namespace quorvane::cli {

// Whether the engine's last search asked at least one platform and none of them answered. A
// platform failed when its task failed, or when every source it asked (its own search page,
// the web index) left a failure line; one whose page answered without any ad did not fail.
bool every_platform_failed(const SearchEngine& engine);

}  // namespace quorvane::cli
