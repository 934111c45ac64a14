#pragma once

#include <string>

namespace quorvane {

// The target of a web-index redirect link (the decoded query field uddg); any other URL as it
// is.
std::string clean_redirect_url(const std::string& url);

}  // namespace quorvane
