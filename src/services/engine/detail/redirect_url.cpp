#include "services/engine/detail/redirect_url.h"

#include "services/net/url.h"

namespace quorvane {

// The web-index service links to its results through a redirect whose query field uddg
// carries the target, encoded once more.
std::string clean_redirect_url(const std::string& url) {
    for (const auto& [name, value] : query_fields(url)) {
        if (name == "uddg") {
            return percent_decode(value);
        }
    }
    return url;
}

}  // namespace quorvane
