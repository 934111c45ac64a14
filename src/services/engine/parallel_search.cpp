#include <algorithm>
#include <exception>
#include <unordered_set>

#include "services/concurrency/blocking_queue.h"
#include "services/concurrency/thread_pool.h"
#include "services/engine/listing_key.h"
#include "services/engine/planning.h"
#include "services/engine/search_engine.h"
#include "services/text/normalize.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

constexpr std::string_view SEARCHING = "recherche en cours...";
constexpr std::string_view NOTHING_USABLE = "0 annonce exploitable";

// What one platform's task hands back to the merge.
struct TaskResult {
    std::string platform;
    std::vector<Listing> listings;
    std::optional<std::string> failure;
};

bool within_bounds(const Listing& listing, const SearchRequest& request) {
    return !(request.price_max && listing.price > *request.price_max) &&
           !(request.price_min && listing.price < *request.price_min);
}

std::vector<std::string> normalized_words(const std::vector<std::string>& words) {
    std::vector<std::string> normalized;
    for (const std::string& word : words) {
        if (std::string n = normalize(word); !n.empty()) {
            normalized.push_back(std::move(n));
        }
    }
    return normalized;
}

bool holds_any(const std::string& text, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&text](const std::string& word) {
        return text.find(word) != std::string::npos;
    });
}

void sort_results(std::vector<Listing>& results) {
    std::vector<std::string> lower_titles;
    std::vector<std::size_t> order(results.size());
    lower_titles.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        order[i] = i;
        lower_titles.push_back(to_lower(results[i].title));
    }
    // std::string compares bytes, which for UTF-8 is code-point order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Listing& left = results[a];
        const Listing& right = results[b];
        if (left.platform != right.platform) {
            return left.platform < right.platform;
        }
        if (left.price != right.price) {
            return left.price < right.price;
        }
        return lower_titles[a] < lower_titles[b];
    });
    std::vector<Listing> sorted;
    sorted.reserve(results.size());
    for (std::size_t i : order) {
        sorted.push_back(std::move(results[i]));
    }
    results = std::move(sorted);
}

}  // namespace

std::vector<Listing> SearchEngine::_fetch_platform(const PlatformQuery& query,
                                                   const PlatformPlan& plan) {
    const std::string& platform = query.platform;
    std::vector<Listing> direct = _fetch_platform_direct(query, plan);
    if (!direct.empty()) {
        _set_status(platform, std::to_string(direct.size()) + " annonce(s) directe(s)");
        return direct;
    }
    PlatformQuery fallback = query;
    fallback.limit = plan.fallback_limit;
    std::vector<Listing> indexed = _fetch_platform_via_web_index(fallback, plan);
    _set_status(platform, indexed.empty()
                              ? std::string(NOTHING_USABLE)
                              : std::to_string(indexed.size()) + " annonce(s) via index");
    return indexed;
}

std::vector<Listing> SearchEngine::search(const std::string& query, const std::string& brand,
                                          const std::string& country, const std::string& platform,
                                          const std::string& type_filter,
                                          std::optional<std::int64_t> price_max,
                                          std::optional<std::int64_t> price_min) {
    return search(
        SearchRequest{query, brand, country, platform, type_filter, price_min, price_max, {}});
}

std::vector<Listing> SearchEngine::search(const SearchRequest& request) {
    if (session.cancelled()) {
        return {};
    }
    const SearchPlan plan = plan_search(request);
    const std::vector<std::string> excluded = normalized_words(request.exclude);
    {
        std::lock_guard lock(state_lock);
        last_errors.clear();
        search_links.clear();
        platform_status.clear();
    }
    std::vector<Listing> results;
    std::unordered_set<std::string> taken_keys;

    BlockingQueue<TaskResult> ended;
    {
        ThreadPool pool(plan.pool_size);
        for (const PlatformPlan& platform_plan : plan.platforms) {
            PlatformQuery query{platform_plan.platform, plan.terms,   request.zone,
                                request.brand,          request.type, plan.limit};
            pool.submit([this, &ended, &platform_plan, query = std::move(query)] {
                const std::string& label = query.platform;
                TaskResult result{label, {}, std::nullopt};
                if (session.cancelled()) {
                    ended.push(std::move(result));
                    return;
                }
                try {
                    _set_status(label, std::string(SEARCHING));
                    result.listings = _fetch_platform(query, platform_plan);
                } catch (const std::exception& failure) {
                    result.failure = failure.what();
                } catch (...) {
                    result.failure = "exception inconnue";
                }
                if (result.failure) {
                    _set_status(label, "erreur : " + *result.failure);
                }
                ended.push(std::move(result));
            });
        }
        for (std::size_t i = 0; i < plan.platforms.size(); ++i) {
            TaskResult result = ended.pop();
            if (result.failure) {
                _add_error(result.platform + ": " + *result.failure);
                continue;
            }
            for (Listing& listing : result.listings) {
                if (!within_bounds(listing, request) ||
                    (!excluded.empty() && holds_any(normalize(listing.title), excluded))) {
                    continue;
                }
                if (taken_keys.insert(listing_key(listing.url)).second) {
                    results.push_back(std::move(listing));
                }
            }
        }
    }
    if (session.cancelled()) {
        return {};
    }
    sort_results(results);
    std::lock_guard lock(state_lock);
    last_results = results;
    return results;
}

}  // namespace quorvane
