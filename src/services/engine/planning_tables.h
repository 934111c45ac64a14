#pragma once

#include <string_view>

// The engine's planning constants; what it knows of each platform is in data/platforms.h.
namespace quorvane {

inline constexpr std::string_view DEFAULT_TERMS = "radioamateur occasion";

// The web-index service: DuckDuckGo's HTML results page.
inline constexpr std::string_view WEB_INDEX_URL = "https://html.duckduckgo.com/html/?q=";

}  // namespace quorvane
