/*
 * Runs one search across its planned platforms in parallel and merges what they find.
 * SearchEngine::search submits one task per platform to a thread pool; each task calls
 * _fetch_platform, which tries the platform directly and then through the web index, and pushes a
 * TaskResult to a queue. The calling thread alone pops the queue, filters and removes duplicates,
 * so the result list and the set of taken keys need no lock. Results are sorted last, because
 * tasks end in no fixed order.
 */
#include <algorithm>
#include <exception>
#include <unordered_set>

#include "services/concurrency/blocking_queue.h"
#include "services/concurrency/thread_pool.h"
#include "services/engine/listing_key.h"
#include "services/engine/search_engine.h"
#include "services/engine/search_plan.h"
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
    // Unset both when the task succeeded and when it was cancelled before starting, so a cancelled
    // task adds no error.
    std::optional<std::string> failure;
};

bool within_bounds(const Listing& listing, const SearchRequest& request) {
    // Both bounds are inclusive: with price_max 500, a price of 500 stays and 501 goes. An unset
    // bound rejects nothing.
    return !(request.price_max && listing.price > *request.price_max) &&
           !(request.price_min && listing.price < *request.price_min);
}

std::vector<std::string> normalized_words(const std::vector<std::string>& words) {
    std::vector<std::string> normalized;
    for (const std::string& word : words) {
        // A word that normalises to nothing must be dropped: find locates an empty string in any
        // text, so it would exclude every listing.
        if (std::string n = normalize(word); !n.empty()) {
            normalized.push_back(std::move(n));
        }
    }
    return normalized;
}

bool holds_any(const std::string& text, const std::vector<std::string>& words) {
    // This matches substrings, not whole words, so an excluded "kit" also matches inside a longer
    // word. Both sides must already be normalised.
    return std::any_of(words.begin(), words.end(), [&text](const std::string& word) {
        return text.find(word) != std::string::npos;
    });
}

void sort_results(std::vector<Listing>& results) {
    std::vector<std::string> lower_titles;
    // Indexes are sorted instead of listings, so each title is lowered once rather than at every
    // comparison, and lower_titles[i] keeps matching results[i] throughout.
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
        // Moving out is possible only now that sorting is over, since the comparator reads
        // results; each index occurs once, so no listing is moved twice.
        sorted.push_back(std::move(results[i]));
    }
    results = std::move(sorted);
}

}  // namespace

std::vector<Listing> SearchEngine::_fetch_platform(const std::string& platform,
                                                   const std::string& terms,
                                                   const std::string& zone,
                                                   const std::string& brand,
                                                   const std::string& type, int limit) {
    std::vector<Listing> direct = _fetch_platform_direct(platform, terms, zone, brand, type, limit);
    // The index is a fallback for an empty direct result only. An exception from the direct fetch
    // is not caught here: it leaves this method, skips the index and becomes the task's failure in
    // search.
    if (!direct.empty()) {
        _set_status(platform, std::to_string(direct.size()) + " annonce(s) directe(s)");
        return direct;
    }
    std::vector<Listing> indexed =
        _fetch_platform_via_web_index(platform, terms, zone, brand, type, fallback_limit(limit));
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
    // The request takes price_min before price_max, the reverse of this method's parameters; both
    // have the same type, so the compiler would not notice a swap.
    return search(
        SearchRequest{query, brand, country, platform, type_filter, price_min, price_max, {}});
}

std::vector<Listing> SearchEngine::search(const SearchRequest& request,
                                          const std::vector<std::string>& skipped) {
    // Returning before the reset below leaves the previous search's errors, statuses and results
    // in place.
    if (session.cancelled()) {
        return {};
    }
    const std::string& country = request.zone;
    const std::string& brand = request.brand;
    const std::string& type_filter = request.type;
    const std::string terms = build_terms(request.query, brand, type_filter);
    const std::vector<std::string> excluded = normalized_words(request.exclude);
    {
        // The state of the previous search is cleared before any task is submitted, so nothing a
        // task records can be wiped. The braces release the lock before the work starts.
        std::lock_guard lock(state_lock);
        last_errors.clear();
        search_links.clear();
        page_statuses.clear();
        platform_status.clear();
    }
    std::vector<Listing> results;
    std::unordered_set<std::string> taken_keys;
    std::vector<std::string> plan = _platforms_for(request.platform, country);
    std::erase_if(plan, [&skipped](const std::string& label) {
        return std::find(skipped.begin(), skipped.end(), label) != skipped.end();
    });
    // The limit follows from the request, not from how many platforms remain: "all platforms"
    // still means 12 each even if skipping leaves a single one.
    const int limit = search_limit(request.platform);

    // Declared outside the pool's block so that it outlives the pool whose tasks push to it by
    // reference.
    BlockingQueue<TaskResult> ended;
    {
        ThreadPool pool(pool_size(plan.size()));
        for (const std::string& label : plan) {
            pool.submit([this, &ended, label, &terms, &country, &brand, &type_filter, limit] {
                TaskResult result{label, {}, std::nullopt};
                // Even a cancelled task must push a result, because the merge loop waits for
                // exactly one per planned platform and would otherwise block.
                if (session.cancelled()) {
                    ended.push(std::move(result));
                    return;
                }
                try {
                    _set_status(label, std::string(SEARCHING));
                    result.listings =
                        _fetch_platform(label, terms, country, brand, type_filter, limit);
                } catch (const std::exception& failure) {
                    // Exceptions are turned into data here, so one platform's failure reaches the
                    // merge as text and the others carry on.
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
        for (std::size_t i = 0; i < plan.size(); ++i) {
            // Results come in the order tasks end, so a slow platform does not hold up the merging
            // of those already finished.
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
                // The key is taken only after the filters, so a rejected listing cannot block a
                // later one with the same URL key. Among accepted duplicates, the first to arrive
                // wins.
                if (taken_keys.insert(listing_key(listing.url)).second) {
                    results.push_back(std::move(listing));
                }
            }
        }
    }
    // Partial results of a cancelled search are discarded, and last_results keeps what it held
    // before.
    if (session.cancelled()) {
        return {};
    }
    sort_results(results);
    std::lock_guard lock(state_lock);
    // A copy is stored, so the caller's vector is independent of the engine's state.
    last_results = results;
    return results;
}

}  // namespace quorvane
