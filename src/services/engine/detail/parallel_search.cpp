/*
 * Fans a search plan out to worker threads and folds their answers into one sorted list. Each
 * platform task pushes a single TaskResult to a queue, and the calling thread pops as many results
 * as there are platforms, filtering and deduplicating as they arrive. The results and taken keys
 * are touched by that thread alone and need no lock, while the session, the log and the queue are
 * shared with the tasks.
 */
#include "services/engine/detail/parallel_search.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "services/concurrency/blocking_queue.h"
#include "services/concurrency/thread_pool.h"
#include "services/engine/detail/platform_search.h"
#include "services/engine/listing_key.h"
#include "services/engine/planning.h"
#include "services/text/normalize.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

// What one platform's task hands back to the merge.
struct TaskResult {
    std::string platform;
    std::vector<Listing> listings;
    // Set when the fetch threw; the listings are then empty, because the assignment never took
    // place.
    std::optional<std::string> failure;
};

// Both bounds are inclusive and an unset one does not limit: with price_max 5000, a price of 5000
// stays and 5001 goes.
bool within_bounds(const Listing& listing, const SearchRequest& request) {
    return !(request.price_max && listing.price > *request.price_max) &&
           !(request.price_min && listing.price < *request.price_min);
}

std::vector<std::string> normalized_words(const std::vector<std::string>& words) {
    std::vector<std::string> normalized;
    for (const std::string& word : words) {
        // A word that normalises to nothing must be dropped: find("") matches every text, so
        // holds_any would exclude every listing.
        if (std::string n = normalize(word); !n.empty()) {
            normalized.push_back(std::move(n));
        }
    }
    return normalized;
}

// Matches substrings, not whole words: "cab" is found in "cabine".
bool holds_any(const std::string& text, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&text](const std::string& word) {
        return text.find(word) != std::string::npos;
    });
}

// Sorts indices rather than listings, so each title is lower-cased once and lower_titles stays
// aligned with results. Listings equal on all three criteria keep their arrival order.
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
        // The comparator reads results, so moving out starts only after the sort; each index
        // occurs once in order, hence no listing is moved twice.
        sorted.push_back(std::move(results[i]));
    }
    results = std::move(sorted);
}

}  // namespace

std::vector<Listing> parallel_search(const SearchContext& context, const SearchRequest& request,
                                     const std::vector<std::string>& skipped) {
    SearchPlan plan = plan_search(request);
    const auto is_skipped = [&skipped](const std::string& label) {
        return std::find(skipped.begin(), skipped.end(), label) != skipped.end();
    };
    std::erase_if(plan.labels, is_skipped);
    // Must happen before the tasks start: they hold references to the elements of plan.platforms,
    // and its size is the number of results awaited below.
    std::erase_if(plan.platforms,
                  [&](const PlatformPlan& platform) { return is_skipped(platform.platform); });
    const std::vector<std::string> excluded = normalized_words(request.exclude);
    std::vector<Listing> results;
    std::unordered_set<std::string> taken_keys;

    // Declared outside the pool's block so that it is destroyed after the pool whose tasks push to
    // it.
    BlockingQueue<TaskResult> ended;
    {
        ThreadPool pool(plan.pool_size);
        for (const PlatformPlan& platform_plan : plan.platforms) {
            PlatformQuery query{platform_plan.platform, plan.terms,   request.zone,
                                request.brand,          request.type, plan.limit};
            // The query is a local of this iteration and so moves into the task; what is captured
            // by reference outlives the pool. Every path through the task must push one result, or
            // the merge would wait for one that never comes.
            pool.submit([&context, &ended, &platform_plan, query = std::move(query)] {
                const std::string& label = query.platform;
                TaskResult result{label, {}, std::nullopt};
                if (context.session.cancelled()) {
                    ended.push(std::move(result));
                    return;
                }
                // Unlike the cancelled case above, this one records an outcome for the platform.
                if (context.session.interrupted()) {
                    context.log.set_outcome(label, PlatformOutcomeKind::cancelled);
                    ended.push(std::move(result));
                    return;
                }
                try {
                    context.log.set_outcome(label, PlatformOutcomeKind::searching);
                    result.listings = fetch_platform(context, query, platform_plan);
                } catch (const std::exception& failure) {
                    // Exceptions become data here, so one failing platform still delivers its
                    // result and the others carry on.
                    result.failure = failure.what();
                } catch (...) {
                    result.failure = "exception inconnue";
                }
                if (result.failure) {
                    context.log.set_failure(label, *result.failure);
                } else if (result.listings.empty() && context.session.interrupted()) {
                    // Replaces the outcome set by fetch_platform, since finding nothing may merely
                    // mean that the work was cut short. Listings found before the interruption
                    // keep theirs.
                    context.log.set_outcome(label, PlatformOutcomeKind::cancelled);
                }
                ended.push(std::move(result));
            });
        }
        for (std::size_t i = 0; i < plan.platforms.size(); ++i) {
            // Results come in order of completion, not of the plan, so which of two duplicates
            // from different platforms survives can vary between runs.
            TaskResult result = ended.pop();
            if (result.failure) {
                context.log.add_failure_line(result.platform);
                continue;
            }
            for (Listing& listing : result.listings) {
                // The title is normalised like the excluded words, and only if there are some.
                if (!within_bounds(listing, request) ||
                    (!excluded.empty() && holds_any(normalize(listing.title), excluded))) {
                    continue;
                }
                // The key is taken only after the filters, so a listing rejected for its price
                // does not block a later one with the same key and an acceptable price.
                if (taken_keys.insert(listing_key(listing.url)).second) {
                    results.push_back(std::move(listing));
                }
            }
        }
    }
    sort_results(results);
    return results;
}

}  // namespace quorvane
