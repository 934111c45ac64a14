#include "services/engine/detail/platform_search.h"

#include <string>
#include <string_view>

#include "services/engine/detail/direct_connector.h"
#include "services/engine/detail/web_index_connector.h"
#include "services/engine/search_texts.h"

namespace quorvane {

namespace {}  // namespace

std::vector<Listing> fetch_platform(const SearchContext& context, const PlatformQuery& query,
                                    const PlatformPlan& plan) {
    const std::string& platform = query.platform;
    std::vector<Listing> direct = fetch_platform_direct(context, query, plan);
    if (!direct.empty()) {
        context.log.set_status(platform, std::to_string(direct.size()) + " annonce(s) directe(s)");
        return direct;
    }
    PlatformQuery fallback = query;
    fallback.limit = plan.fallback_limit;
    std::vector<Listing> indexed = fetch_platform_via_web_index(context, fallback, plan);
    context.log.set_status(
        platform, indexed.empty() ? std::string(NOTHING_USABLE_STATUS)
                                  : std::to_string(indexed.size()) + " annonce(s) via index");
    return indexed;
}

}  // namespace quorvane
