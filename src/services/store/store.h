#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/listing.h"
#include "services/engine/search_request.h"
#include "services/store/sqlite.h"

namespace quorvane {

inline constexpr std::chrono::seconds DEFAULT_WATCH_INTERVAL{30 * 60};

// A search the user keeps under a name. `notify`: it is watched (run at its interval, new ads
// announced).
struct SavedSearch {
    std::string name;
    SearchRequest request;
    std::chrono::seconds interval = DEFAULT_WATCH_INTERVAL;
    bool notify = false;
    std::string created_at;                  // ISO 8601 UTC, set by the store
    std::optional<std::string> last_run_at;  // none before the first run
    std::int64_t run_count = 0;
    std::int64_t shown_count = 0;  // ads this search has shown
};

enum class AdEventKind { new_ad, price_drop };

// What a run has to tell about one ad: new for this saved search, or cheaper than when this
// search last showed it.
struct AdEvent {
    AdEventKind kind = AdEventKind::new_ad;
    Listing listing;
    std::int64_t previous_price = 0;  // price_drop only
};

// "new" or "price_drop".
std::string_view event_name(AdEventKind kind);

// What a run of a saved search found.
struct RunRecord {
    bool first_run = false;  // the search had never run: its events are its starting point
    std::vector<AdEvent> events;
};

// What a run learnt of the platforms: those it left out because they are backed off, and the
// HTTP status with which each platform's own search page answered (0: no answer).
struct PlatformAnswers {
    std::vector<std::string> skipped;
    std::vector<std::pair<std::string, long>> page_statuses;
};

// A platform that asked a saved search to wait (HTTP 429 or 503): left out of its next runs,
// 1, 2, 4... up to MAX_RUNS_SKIPPED runs after each answer of that kind in a row.
struct BackOff {
    std::string platform;
    long status = 0;  // the answer that started the wait
    std::int64_t runs_to_skip = 0;
};

// Whether the ads of a run count as shown to the user once it is recorded.
enum class Shown { mark, leave };

// One price seen for an ad, with the ad as it was last seen.
struct PriceObservation {
    std::string observed_at;  // ISO 8601 UTC
    std::int64_t price = 0;
    std::string title;
    std::string brand;
    std::string model;
    std::string platform;
    std::string url;
};

// The median of the last known prices of a model's distinct ads.
struct ModelPrice {
    std::string model;
    std::int64_t median_price = 0;
    std::int64_t ad_count = 0;
};

// The program's local store, one SQLite file shared by the desktop program and quorvane-cli:
// saved searches, every ad seen with its prices, and what each saved search has shown.
//
// Opening refuses (StoreError, with a message for the user) a file that is not a store of this
// program, is damaged, or was written by a newer version; such a file is never changed. Several
// processes may use one file at once: each write waits for the others' (busy time-out) and is
// one transaction. A Store is one connection: use it from one thread at a time.
//
// One run of a saved search, as quorvane-cli watch does it (src/cli/watch_command.cpp):
//   1. backed_off(name): the platforms to leave out; search(request, those) on the engine;
//   2. with page_statuses_snapshot() as PlatformAnswers::page_statuses and the left-out ones as
//      `skipped`: record_run() when at least one platform answered, record_failed_run() when
//      none was asked or every one failed (so that a failure is never the starting point);
//   3. RunRecord::first_run: the events of a new saved search are its starting point, which
//      the watch does not announce; the others are new ads and price drops to show.
// A cancelled search is not recorded at all.
class Store {
  public:
    // The schema version this program writes (PRAGMA user_version).
    static constexpr int SCHEMA_VERSION = 2;
    static constexpr std::int64_t MAX_RUNS_SKIPPED = 32;
    // Written into PRAGMA application_id so that the file says whose it is ("QRVN").
    static constexpr std::int32_t APPLICATION_ID = 0x5152564e;

    explicit Store(const std::filesystem::path& file);

    // Saved searches. save_search() creates the search or replaces the filters, interval and
    // notify flag of the one with that name.
    void save_search(const SavedSearch& search);
    std::vector<SavedSearch> searches() const;  // by name
    std::optional<SavedSearch> find_search(std::string_view name) const;
    // False when `from` does not exist; StoreError when `to` is taken.
    bool rename_search(std::string_view from, std::string_view to);
    // False when there was none; the ads it saw stay in the store.
    bool remove_search(std::string_view name);

    // Records one run of the saved search `name` (which must exist) as one transaction: every
    // listing is added to the ads or updates its entry, a new or changed price is observed,
    // the events are worked out against what this search showed before, and the platforms'
    // answers move their back-off on. With Shown::mark
    // the listings then count as shown at their current price. When `deliver` is given it is
    // called with the record before the transaction ends; if it returns false nothing of the
    // run is kept.
    RunRecord record_run(std::string_view name, const std::vector<Listing>& listings,
                         const PlatformAnswers& platforms = {}, Shown shown = Shown::mark,
                         const std::function<bool(const RunRecord&)>& deliver = {});
    // Records a run that asked no platform or in which every platform failed: only the
    // back-offs move on. Such a run leaves no other trace, and the first run that does is still
    // the search's starting point.
    void record_failed_run(std::string_view name, const PlatformAnswers& platforms);
    // The platforms that the next run of the saved search leaves out.
    std::vector<BackOff> backed_off(std::string_view name) const;
    // Counts the ads of these URLs as shown by the search at the prices given.
    void mark_shown(std::string_view name, const std::vector<Listing>& listings);

    // Price observations, newest first; only those of `model` when given, whatever the
    // spelling by model_key.
    std::vector<PriceObservation> history(const std::optional<std::string>& model = {}) const;
    // The median price of every model with at least `min_ads` distinct priced ads, by model;
    // the spellings of one model by model_key are one model.
    std::vector<ModelPrice> model_prices(std::int64_t min_ads = 1) const;

    const std::filesystem::path& file() const { return db_.file(); }

  private:
    std::int64_t search_id(std::string_view name) const;
    void move_back_offs(std::int64_t search, const PlatformAnswers& platforms);

    SqliteDatabase db_;
};

// Where the store lives unless told otherwise: $XDG_DATA_HOME/quorvane/quorvane.sqlite3
// (~/.local/share/... when unset or not absolute); %LOCALAPPDATA%\Quorvane\quorvane.sqlite3 on
// Windows. Empty when neither the variable nor a home folder is known.
std::filesystem::path default_store_path();

}  // namespace quorvane
