#include "services/engine/detail/redirect_url.h"

#include "services/net/url.h"

namespace quorvane {

// The web-index service links to its results through a redirect whose query field uddg
// carries the target, encoded once more.
std::string clean_redirect_url(const std::string& url) {
    const std::optional<std::string> target = query_field(url, "uddg");
    return target ? percent_decode(*target) : url;
}

}  // namespace quorvane
