/*
 * Keeps saved searches, the ads their runs found, the prices seen and what each search has shown,
 * in SQLite tables. Each writing method opens a Transaction, runs its statements and commits last,
 * so leaving early rolls its changes back. A run goes through record_run(), which matches listings
 * to ads by listing_key, compares prices with those shown before and moves the platforms'
 * back-offs on; a failed run moves only the back-offs. Prepared statements are reused within a
 * loop and must be reset before they are bound again. The price reports read what the runs stored
 * and group models by model_key.
 */
#include "services/store/store.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "services/engine/listing_key.h"
#include "services/store/schema.h"
#include "services/store/search_request_json.h"
#include "services/store/transaction.h"
#include "services/text/classify.h"

namespace quorvane {

namespace {

std::string utc_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // The sample text gives the size: 20 characters and the closing NUL. The fixed width also
    // makes these times sort as text in time order, which history() relies on.
    char text[sizeof "2026-12-21T03:40:00Z"];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// search_of() reads these columns by position, so the two must change together. The text ends in a
// space because callers append ORDER BY or WHERE.
constexpr const char* SEARCH_COLUMNS =
    "SELECT name, request, interval_seconds, notify, created_at, last_run_at, run_count, "
    "(SELECT count(*) FROM shown_ads WHERE search_id = saved_searches.id) FROM saved_searches ";

SavedSearch search_of(const Statement& row) {
    SavedSearch search;
    search.name = row.text(0);
    const auto request = search_request_from_json(row.text(1));
    // Filters that cannot be parsed throw rather than yield an empty request, so one such row
    // makes searches() fail as a whole.
    if (!request) {
        throw StoreError({.kind = StoreErrorKind::unreadable_filters, .search = search.name});
    }
    search.request = *request;
    search.interval = std::chrono::seconds(row.integer(2));
    search.notify = row.integer(3) != 0;
    search.created_at = row.text(4);
    if (!row.is_null(5)) {
        search.last_run_at = row.text(5);
    }
    search.run_count = row.integer(6);
    search.shown_count = row.integer(7);
    return search;
}

}  // namespace

std::string_view event_name(AdEventKind kind) {
    return kind == AdEventKind::new_ad ? "new" : "price_drop";
}

// The constructor body runs once db_ is open, so the file is checked and prepared before any other
// method can use it.
Store::Store(const std::filesystem::path& file) : db_(file) {
    prepare_store(db_, APPLICATION_ID);
}

std::int64_t Store::search_id(std::string_view name) const {
    Statement find(db_, "SELECT id FROM saved_searches WHERE name = ?1");
    find.bind(1, name);
    if (!find.step()) {
        throw StoreError({.kind = StoreErrorKind::no_such_search, .search = std::string(name)});
    }
    return find.integer(0);
}

void Store::save_search(const SavedSearch& search) {
    Transaction transaction(db_);
    // On a name already present only the filters, interval and notify flag change. The row keeps
    // its id, creation time and run count, so the ads recorded as shown under that id still count.
    // The caller's created_at is not read.
    Statement save(db_,
                   "INSERT INTO saved_searches (name, request, interval_seconds, notify, "
                   "created_at) VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (name) DO UPDATE SET "
                   "request = excluded.request, interval_seconds = excluded.interval_seconds, "
                   "notify = excluded.notify");
    save.bind(1, search.name)
        .bind(2, search_request_to_json(search.request))
        .bind(3, static_cast<std::int64_t>(search.interval.count()))
        .bind(4, std::int64_t{search.notify})
        .bind(5, utc_now())
        .run();
    transaction.commit();
}

std::vector<SavedSearch> Store::searches() const {
    Statement all(db_, (std::string(SEARCH_COLUMNS) + "ORDER BY name").c_str());
    std::vector<SavedSearch> searches;
    while (all.step()) {
        searches.push_back(search_of(all));
    }
    return searches;
}

std::optional<SavedSearch> Store::find_search(std::string_view name) const {
    Statement find(db_, (std::string(SEARCH_COLUMNS) + "WHERE name = ?1").c_str());
    find.bind(1, name);
    if (!find.step()) {
        return std::nullopt;
    }
    return search_of(find);
}

bool Store::rename_search(std::string_view from, std::string_view to) {
    Transaction transaction(db_);
    Statement named(db_, "SELECT 1 FROM saved_searches WHERE name = ?1");
    // The reset comes first because the check of `from` leaves the statement on a row, and SQLite
    // refuses to bind a statement that is not reset.
    const auto is_named = [&named](std::string_view name) {
        named.reset();
        return named.bind(1, name).step();
    };
    if (!is_named(from)) {
        return false;
    }
    // A name in use is said as such; any other failure of the update says what it is.
    if (from != to && is_named(to)) {
        throw StoreError({.kind = StoreErrorKind::name_taken, .search = std::string(to)});
    }
    // When `from` equals `to` this writes the same name again and the method returns true.
    Statement rename(db_, "UPDATE saved_searches SET name = ?2 WHERE name = ?1");
    rename.bind(1, from).bind(2, to).run();
    transaction.commit();
    return true;
}

bool Store::remove_search(std::string_view name) {
    Transaction transaction(db_);
    Statement remove(db_, "DELETE FROM saved_searches WHERE name = ?1");
    remove.bind(1, name).run();
    // Read before any other statement can change rows and replace the count.
    const bool removed = db_.changes() > 0;
    transaction.commit();
    return removed;
}

RunRecord Store::record_run(std::string_view name, const std::vector<Listing>& listings,
                            const PlatformAnswers& platforms, Shown shown,
                            const std::function<bool(const RunRecord&)>& deliver) {
    Transaction transaction(db_);
    const std::int64_t search = search_id(name);
    // One time serves the whole run, so its ads, observations and last_run_at agree.
    const std::string now = utc_now();
    RunRecord record;
    {
        Statement runs(db_, "SELECT run_count FROM saved_searches WHERE id = ?1");
        runs.bind(1, search);
        // Must be read before the update below raises run_count.
        record.first_run = runs.step() && runs.integer(0) == 0;
    }
    Statement find_ad(db_, "SELECT id, last_price FROM ads WHERE key = ?1");
    Statement add_ad(db_,
                     "INSERT INTO ads (key, platform, url, title, brand, model, type, country, "
                     "first_seen, last_seen, first_price, last_price, times_seen) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10, ?10, 1) RETURNING id");
    // Parameters 2 to 10 mean the same here as in add_ad, so one chain of binds serves both; only
    // the first differs, an id here and a key there.
    Statement update_ad(db_,
                        "UPDATE ads SET platform = ?2, url = ?3, title = ?4, brand = ?5, "
                        "model = ?6, type = ?7, country = ?8, last_seen = ?9, last_price = ?10, "
                        "times_seen = times_seen + 1 WHERE id = ?1");
    Statement observe(db_,
                      "INSERT INTO price_observations (ad_id, observed_at, price) "
                      "VALUES (?1, ?2, ?3)");
    Statement find_shown(db_,
                         "SELECT shown_price FROM shown_ads WHERE search_id = ?1 AND ad_id = ?2");
    Statement mark(
        db_,
        "INSERT INTO shown_ads (search_id, ad_id, shown_price) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (search_id, ad_id) DO UPDATE SET shown_price = excluded.shown_price");

    std::unordered_set<std::string> keys;
    for (const Listing& listing : listings) {
        const std::string key = listing_key(listing.url);
        // When several listings share a key the first one counts and the rest are dropped, so an
        // ad gains at most one in times_seen per run.
        if (!keys.insert(key).second) {
            continue;
        }
        find_ad.bind(1, key);
        const bool known = find_ad.step();
        std::int64_t ad = known ? find_ad.integer(0) : 0;
        const std::int64_t last_price = known ? find_ad.integer(1) : 0;
        find_ad.reset();

        Statement& write = known ? update_ad : add_ad;
        if (known) {
            write.bind(1, ad);
        } else {
            write.bind(1, key);
        }
        write.bind(2, listing.platform)
            .bind(3, listing.url)
            .bind(4, listing.title)
            .bind(5, listing.brand)
            .bind(6, listing.model)
            .bind(7, listing.type)
            .bind(8, listing.country)
            .bind(9, now)
            .bind(10, listing.price);
        // Only the insert returns a row, through RETURNING. The run() then steps it to its end; an
        // update gives no row and `ad` keeps the id found above.
        if (write.step()) {  // the new ad's id
            ad = write.integer(0);
            write.run();
        }
        write.reset();

        // With a last price of 500, a listing at 450 is observed and another at 500 is not. A
        // price of 0 is never observed.
        if (listing.price > 0 && (!known || listing.price != last_price)) {
            observe.bind(1, ad).bind(2, now).bind(3, listing.price).run();
            observe.reset();
        }

        find_shown.bind(1, search).bind(2, ad);
        const bool was_shown = find_shown.step();
        const std::int64_t shown_price = was_shown ? find_shown.integer(0) : 0;
        find_shown.reset();
        // The comparison is with the price this search last showed, not the ad's last price. Shown
        // at 500 and now 450 gives a price_drop with previous price 500; now 550 gives no event.
        if (!was_shown) {
            record.events.push_back({AdEventKind::new_ad, listing, 0});
        } else if (listing.price > 0 && listing.price < shown_price) {
            record.events.push_back({AdEventKind::price_drop, listing, shown_price});
        }
        // Marking has to follow the comparison, or every ad would look already shown at its
        // current price. A rise is stored too: after 550 is marked, 500 counts as a drop.
        if (shown == Shown::mark) {
            mark.bind(1, search).bind(2, ad).bind(3, listing.price).run();
            mark.reset();
        }
    }

    Statement ran(db_,
                  "UPDATE saved_searches SET run_count = run_count + 1, last_run_at = ?2 "
                  "WHERE id = ?1");
    ran.bind(1, search).bind(2, now).run();
    move_back_offs(search, platforms);
    // The write transaction is still open during this call, so other processes' writes wait until
    // it returns. On false the caller still gets the events, though none of them is stored.
    if (deliver && !deliver(record)) {
        return record;  // rolled back by the transaction
    }
    transaction.commit();
    return record;
}

void Store::record_failed_run(std::string_view name, const PlatformAnswers& platforms) {
    Transaction transaction(db_);
    // run_count and last_run_at are left alone, so a search that has only failed still reports
    // first_run on its next recorded run.
    move_back_offs(search_id(name), platforms);
    transaction.commit();
}

std::vector<BackOff> Store::backed_off(std::string_view name) const {
    Statement rows(db_,
                   "SELECT platform, status, runs_to_skip FROM platform_backoff "
                   "WHERE search_id = ?1 AND runs_to_skip > 0 ORDER BY platform");
    rows.bind(1, search_id(name));
    std::vector<BackOff> back_offs;
    while (rows.step()) {
        back_offs.push_back({rows.text(0), static_cast<long>(rows.integer(1)), rows.integer(2)});
    }
    return back_offs;
}

void Store::move_back_offs(std::int64_t search, const PlatformAnswers& platforms) {
    // A row that reaches 0 is kept, since its failures count sets the length of the next wait;
    // backed_off() filters such rows out.
    Statement skipped(db_,
                      "UPDATE platform_backoff SET runs_to_skip = max(runs_to_skip - 1, 0) "
                      "WHERE search_id = ?1 AND platform = ?2");
    for (const std::string& platform : platforms.skipped) {
        skipped.bind(1, search).bind(2, platform).run();
        skipped.reset();
    }
    // Each wait in a row doubles, up to the cap: 1, 2, 4... runs.
    Statement refused(db_,
                      "INSERT INTO platform_backoff (search_id, platform, status, failures, "
                      "runs_to_skip) VALUES (?1, ?2, ?3, 1, 1) "
                      "ON CONFLICT (search_id, platform) DO UPDATE SET status = excluded.status, "
                      "failures = failures + 1, runs_to_skip = min(1 << min(failures, 62), ?4)");
    Statement answered(db_, "DELETE FROM platform_backoff WHERE search_id = ?1 AND platform = ?2");
    for (const auto& [platform, status] : platforms.page_statuses) {
        if (status == 429 || status == 503) {
            // The first refusal inserts a wait of 1. Later ones shift by the failures count from
            // before the update: 1 gives 2, 2 gives 4, 5 gives 32, and 6 gives 64, cut to 32 by
            // MAX_RUNS_SKIPPED. Holding the shift at 62 keeps the value positive; a shift of 63
            // would turn it negative and min() would pick that.
            refused.bind(1, search)
                .bind(2, platform)
                .bind(3, std::int64_t{status})
                .bind(4, MAX_RUNS_SKIPPED)
                .run();
            refused.reset();
        } else {
            // Any other status, 0 included, deletes the row, so the next refusal starts again at
            // 1.
            answered.bind(1, search).bind(2, platform).run();
            answered.reset();
        }
    }
}

void Store::mark_shown(std::string_view name, const std::vector<Listing>& listings) {
    Transaction transaction(db_);
    const std::int64_t search = search_id(name);
    // A URL whose key is not among the ads selects no row and is passed over without an error. If
    // a key comes twice, the later price stands.
    Statement mark(
        db_,
        "INSERT INTO shown_ads (search_id, ad_id, shown_price) "
        "SELECT ?1, id, ?3 FROM ads WHERE key = ?2 "
        "ON CONFLICT (search_id, ad_id) DO UPDATE SET shown_price = excluded.shown_price");
    for (const Listing& listing : listings) {
        mark.bind(1, search).bind(2, listing_key(listing.url)).bind(3, listing.price).run();
        mark.reset();
    }
    transaction.commit();
}

// Observations of one run share a time, so the id decides their order.
std::vector<PriceObservation> Store::history(const std::optional<std::string>& model) const {
    // SQLite's NOCASE folds ASCII only: the spellings of one model are compared by model_key,
    // worked out once per spelling.
    Statement rows(db_,
                   "SELECT o.observed_at, o.price, a.title, a.brand, a.model, a.platform, a.url "
                   "FROM price_observations o JOIN ads a ON a.id = o.ad_id "
                   "ORDER BY o.observed_at DESC, o.id DESC");
    const std::optional<std::string> wanted =
        model ? std::optional(model_key(*model)) : std::nullopt;
    std::unordered_map<std::string, bool> spelling_matches;
    std::vector<PriceObservation> observations;
    while (rows.step()) {
        std::string ad_model = rows.text(4);
        if (wanted) {
            // try_emplace copies the spelling into the map, which leaves ad_model intact to be
            // moved into the result below.
            const auto [spelling, fresh] = spelling_matches.try_emplace(ad_model, false);
            if (fresh) {
                spelling->second = model_key(ad_model) == *wanted;
            }
            if (!spelling->second) {
                continue;
            }
        }
        observations.push_back({rows.text(0), rows.integer(1), rows.text(2), rows.text(3),
                                std::move(ad_model), rows.text(5), rows.text(6)});
    }
    return observations;
}

std::vector<ModelPrice> Store::model_prices(std::int64_t min_ads) const {
    Statement rows(db_, "SELECT model, last_price FROM ads WHERE model <> '' AND last_price > 0");
    // Spellings of one model that differ only in case are one group, spelled as the first of
    // them in byte order: upper case before lower case, plain letters before look-alike signs.
    struct Group {
        std::string model;
        std::vector<std::int64_t> prices;
    };
    std::map<std::string, Group> groups;
    while (rows.step()) {
        std::string model = rows.text(0);
        Group& group = groups[model_key(model)];
        // The query leaves out empty models, so an empty name here means the group is new.
        if (group.model.empty() || model < group.model) {
            group.model = std::move(model);
        }
        group.prices.push_back(rows.integer(1));
    }
    std::vector<ModelPrice> prices;
    for (auto& [key, group] : groups) {
        std::vector<std::int64_t>& ad_prices = group.prices;
        const auto count = static_cast<std::int64_t>(ad_prices.size());
        if (count < min_ads) {
            continue;
        }
        std::sort(ad_prices.begin(), ad_prices.end());
        // For 100, 200, 300 the middle is index 1, giving 200. For 100, 200, 301, 400 it is 2,
        // giving 200 + 101 / 2 = 250, rounded down. Halving the difference rather than the sum
        // avoids overflow.
        const std::size_t middle = ad_prices.size() / 2;
        const std::int64_t median =
            count % 2 ? ad_prices[middle]
                      : ad_prices[middle - 1] + (ad_prices[middle] - ad_prices[middle - 1]) / 2;
        prices.push_back({std::move(group.model), median, count});
    }
    // The map is ordered by model_key, which need not match the order of the spellings shown.
    std::sort(prices.begin(), prices.end(),
              [](const ModelPrice& a, const ModelPrice& b) { return a.model < b.model; });
    return prices;
}

}  // namespace quorvane
