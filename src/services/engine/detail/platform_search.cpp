/*
 * Picks the source of a platform's listings: the direct search first, then the web index if that
 * came back empty. The outcome is logged once the source is settled, with the number of listings
 * found.
 */
#include "services/engine/detail/platform_search.h"

#include "services/engine/detail/direct_connector.h"
#include "services/engine/detail/web_index_connector.h"

namespace quorvane {

std::vector<Listing> fetch_platform(const SearchContext& context, const PlatformQuery& query,
                                    const PlatformPlan& plan) {
    const std::string& platform = query.platform;
    std::vector<Listing> direct = fetch_platform_direct(context, query, plan);
    // Empty covers a missing URL, a failed fetch and a page with no accepted listing alike.
    if (!direct.empty()) {
        context.log.set_outcome(platform, PlatformOutcomeKind::direct_listings, direct.size());
        return direct;
    }
    PlatformQuery fallback = query;
    fallback.limit = plan.fallback_limit;
    std::vector<Listing> indexed = fetch_platform_via_web_index(context, fallback, plan);
    context.log.set_outcome(
        platform,
        indexed.empty() ? PlatformOutcomeKind::nothing_usable : PlatformOutcomeKind::index_listings,
        indexed.size());
    return indexed;
}

}  // namespace quorvane
