#pragma once

#include <string>
#include <vector>

#include "services/engine/search_engine.h"

namespace quorvane::cli {

// The platforms of the engine's last search that got no answer from any of their sources: the
// task failed, or every source it asked (the platform's own search page, the web index) gave a
// failure line. A platform whose page answered without any ad did not fail.
std::vector<std::string> failed_platforms(const SearchEngine& engine);

// Whether the last search asked at least one platform and none of them answered.
bool every_platform_failed(const SearchEngine& engine);

}  // namespace quorvane::cli
