#include "services/store/store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "services/store/schema.h"
#include "services/store/search_request_json.h"
#include "store/store_fixtures.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using quorvane::AdEventKind;
using quorvane::ModelPrice;
using quorvane::SavedSearch;
using quorvane::SearchRequest;
using quorvane::Shown;
using quorvane::SqliteDatabase;
using quorvane::Statement;
using quorvane::Store;
using quorvane::StoreError;
using quorvane::testing::ad;
using quorvane::testing::fresh_store_path;
using quorvane::testing::number;

std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

SavedSearch saved(const std::string& name, const std::string& query = "yaesu") {
    SavedSearch search;
    search.name = name;
    search.request.query = query;
    return search;
}

// Flattens events to strings so that one ElementsAre checks kind, URL, order and count together. A
// price drop ends with the price it fell from, not the new one.
std::vector<std::string> kinds_and_urls(const quorvane::RunRecord& record) {
    std::vector<std::string> events;
    for (const auto& event : record.events) {
        events.push_back(std::string(quorvane::event_name(event.kind)) + " " + event.listing.url +
                         (event.kind == AdEventKind::price_drop
                              ? " " + std::to_string(event.previous_price)
                              : ""));
    }
    return events;
}

TEST(Store, NewFileGetsTheSchemaWalAndItsOwner) {
    const auto path = fresh_store_path();
    { Store store(path); }
    SqliteDatabase db(path);
    EXPECT_EQ(number(db, "PRAGMA user_version"), Store::SCHEMA_VERSION);
    EXPECT_EQ(number(db, "PRAGMA application_id"), Store::APPLICATION_ID);
    Statement mode(db, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.step());
    EXPECT_EQ(mode.text(0), "wal");
    EXPECT_EQ(number(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'price_observations'"),
              1);
    Store again(path);  // reopening a current store changes nothing
    EXPECT_TRUE(again.searches().empty());
}

// Builds the old file from the first migration alone, so that Store has to run the rest. The row
// goes in before the upgrade and is read back after it.
TEST(Store, AnOlderStoreIsMigratedWithItsData) {
    const auto path = fresh_store_path();
    {
        // A store as version 1 wrote it.
        SqliteDatabase db(path);
        db.execute(quorvane::MIGRATIONS[0]);
        db.execute(
            "INSERT INTO saved_searches (name, request, interval_seconds, notify, created_at) "
            "VALUES ('old', '{\"query\":\"icom\"}', 3600, 1, '2026-01-01T00:00:00Z')");
        db.execute(("PRAGMA application_id = " + std::to_string(Store::APPLICATION_ID)).c_str());
        db.execute("PRAGMA user_version = 1");
    }
    Store store(path);
    const auto old = store.find_search("old");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->request.query, "icom");
    EXPECT_EQ(old->interval, std::chrono::hours(1));
    EXPECT_TRUE(store.backed_off("old").empty());  // the table version 2 added
    SqliteDatabase db(path);
    EXPECT_EQ(number(db, "PRAGMA user_version"), Store::SCHEMA_VERSION);
}

// Only a name in use is said as such: any other failure of a rename says what it is.
TEST(Store, ARenameThatFailsOtherwiseThanByTheNameSaysWhy) {
    const auto path = fresh_store_path();
    Store store(path);
    store.save_search(saved("Icom"));
    {
        // RAISE(ABORT) gives a constraint error, the same primary result code as a broken UNIQUE
        // rule, so a store that looked at that code alone would report the name as taken. The
        // trigger fires just for updates of the name column.
        SqliteDatabase db(path);
        db.execute(
            "CREATE TRIGGER refuse_renames BEFORE UPDATE OF name ON saved_searches "
            "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    try {
        store.rename_search("Icom", "Icom IC-705");
        FAIL() << "the rename went through";
    } catch (const StoreError& error) {
        EXPECT_NE(error.kind(), quorvane::StoreErrorKind::name_taken);
        EXPECT_THAT(error.what(), HasSubstr("disk full"));
    }
    EXPECT_TRUE(store.find_search("Icom"));
}

TEST(Store, SavedSearchesKeepTheirFiltersAndCanBeRenamedAndRemoved) {
    Store store(fresh_store_path());
    SavedSearch search = saved("FT-710 pas cher");
    search.request = {.query = "ft-710",
                      .brand = "Yaesu",
                      .zone = "France",
                      .platform = "eBay",
                      .type = "Transceiver",
                      .price_min = 100,
                      .price_max = 900,
                      .exclude = {"panne", "hs"}};
    search.interval = std::chrono::minutes(45);
    search.notify = true;
    store.save_search(search);
    store.save_search(saved("Icom", "icom"));

    const auto found = store.find_search("FT-710 pas cher");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->request, search.request);
    EXPECT_EQ(found->interval, std::chrono::minutes(45));
    EXPECT_TRUE(found->notify);
    EXPECT_FALSE(found->last_run_at);
    EXPECT_FALSE(store.find_search("ft-710 pas cher"));

    // Three outcomes are told apart: true for a renamed search, false when no search has the old
    // name (Icom is gone after the first call), StoreError when the new name is in use.
    EXPECT_TRUE(store.rename_search("Icom", "Icom IC-705"));
    EXPECT_FALSE(store.rename_search("Icom", "x"));
    EXPECT_THROW(store.rename_search("Icom IC-705", "FT-710 pas cher"), StoreError);
    std::vector<std::string> names;
    for (const auto& s : store.searches()) {
        names.push_back(s.name);
    }
    EXPECT_THAT(names, ElementsAre("FT-710 pas cher", "Icom IC-705"));

    // Saving under a taken name replaces the filters, not the history.
    store.record_run("Icom IC-705", {ad("https://a.example/1", 500)});
    store.save_search(saved("Icom IC-705", "ic-705"));
    EXPECT_EQ(store.find_search("Icom IC-705")->request.query, "ic-705");
    EXPECT_EQ(store.find_search("Icom IC-705")->shown_count, 1);

    EXPECT_TRUE(store.remove_search("Icom IC-705"));
    EXPECT_FALSE(store.remove_search("Icom IC-705"));
    EXPECT_EQ(store.history().size(), 1u);  // the ads it saw stay
    EXPECT_THROW(store.record_run("Icom IC-705", {}), StoreError);
    // What it had shown went with it: a search of the same name starts afresh.
    store.save_search(saved("Icom IC-705", "icom"));
    const auto again = store.record_run("Icom IC-705", {ad("https://a.example/1", 500)});
    EXPECT_TRUE(again.first_run);
    EXPECT_EQ(again.events.size(), 1u);
}

// A missing key takes the default of SearchRequest. A value of the wrong type rejects the whole
// text instead of being dropped, as do empty text and an array where an object belongs.
TEST(Store, RequestJsonToleratesMissingKeysAndRefusesOtherText) {
    const auto partial = quorvane::search_request_from_json(R"({"query": "yaesu"})");
    ASSERT_TRUE(partial);
    SearchRequest expected;
    expected.query = "yaesu";
    EXPECT_EQ(*partial, expected);
    for (const char* text : {"", "[]", "{\"price_min\": \"cent\"}", "{\"exclude\": 3}"}) {
        EXPECT_FALSE(quorvane::search_request_from_json(text)) << text;
    }
}

TEST(Store, RunsGiveNewAdsAndPriceDropsAgainstWhatTheSearchShowed) {
    Store store(fresh_store_path());
    store.save_search(saved("a"));
    store.save_search(saved("b"));
    const auto first = store.record_run(
        "a", {ad("https://x.example/1?ref=list", 500), ad("https://x.example/2/", 300)});
    EXPECT_TRUE(first.first_run);
    EXPECT_THAT(kinds_and_urls(first),
                ElementsAre("new https://x.example/1?ref=list", "new https://x.example/2/"));

    // Same ads under other URLs of the same key, one cheaper, plus a new one.
    const auto second = store.record_run(
        "a", {ad("https://x.example/1", 450), ad("https://x.example/2", 300),
              ad("https://x.example/3", 200), ad("https://x.example/3?again", 200)});
    EXPECT_FALSE(second.first_run);
    // Ad 1 fell from 500 to 450, and the event carries the 500. Ad 2 stayed at 300 and gives
    // nothing, although its URL lost a trailing slash. Both URLs of ad 3 share a key, so it is
    // reported once, under the first.
    EXPECT_THAT(kinds_and_urls(second),
                ElementsAre("price_drop https://x.example/1 500", "new https://x.example/3"));

    // A rise is no event, and the next drop counts from the risen price.
    EXPECT_TRUE(store.record_run("a", {ad("https://x.example/1", 480)}).events.empty());
    // The run before stored 480 without an event, so 470 is a drop from 480. Measured against the
    // 450 of the last event it would be a rise.
    EXPECT_THAT(kinds_and_urls(store.record_run("a", {ad("https://x.example/1", 470)})),
                ElementsAre("price_drop https://x.example/1 480"));

    // Another saved search has shown nothing yet.
    EXPECT_THAT(kinds_and_urls(store.record_run("b", {ad("https://x.example/1", 470)})),
                ElementsAre("new https://x.example/1"));

    const auto a = store.find_search("a");
    EXPECT_EQ(a->run_count, 4);
    EXPECT_EQ(a->shown_count, 3);
    EXPECT_TRUE(a->last_run_at);
}

TEST(Store, UnshownOrUndeliveredRunsTellTheirEventsAgain) {
    Store store(fresh_store_path());
    store.save_search(saved("a"));
    const std::vector listings{ad("https://x.example/1", 500)};
    // Shown::leave does not mark the ads as shown, so the second run reports the ad again. After
    // mark_shown the third run has nothing to tell.
    EXPECT_EQ(store.record_run("a", listings, {}, Shown::leave).events.size(), 1u);
    EXPECT_EQ(store.record_run("a", listings, {}, Shown::leave).events.size(), 1u);
    store.mark_shown("a", listings);
    EXPECT_TRUE(store.record_run("a", listings, {}, Shown::leave).events.empty());

    // A refused delivery keeps nothing of the run: not the ad, not the price, not the run.
    const auto before = store.find_search("a")->run_count;
    // The callback decides whether the run is kept: on false record_run stores nothing but still
    // returns the events, so the caller can see what was not delivered.
    const auto refused = store.record_run("a", {ad("https://x.example/2", 100)}, {}, Shown::mark,
                                          [](const quorvane::RunRecord&) { return false; });
    EXPECT_EQ(refused.events.size(), 1u);
    EXPECT_EQ(store.find_search("a")->run_count, before);
    // The one row is the first ad, observed once over three runs at 500. Had the refused ad been
    // kept, there would be two.
    EXPECT_EQ(store.history().size(), 1u);
    EXPECT_EQ(store.record_run("a", {ad("https://x.example/2", 100)}).events.size(), 1u);
}

TEST(Store, PlatformsThatAskToWaitAreSkippedForTwiceAsManyRunsEachTime) {
    Store store(fresh_store_path());
    store.save_search(saved("a"));
    store.save_search(saved("b"));
    // One run: the platforms that the store says to skip are skipped, the others answer.
    const auto run = [&store](long ebay_status) {
        quorvane::PlatformAnswers answers;
        bool skip_ebay = false;
        for (const auto& back_off : store.backed_off("a")) {
            answers.skipped.push_back(back_off.platform);
            skip_ebay = skip_ebay || back_off.platform == "eBay";
        }
        answers.page_statuses.emplace_back("Subito", 200);
        if (!skip_ebay) {
            answers.page_statuses.emplace_back("eBay", ebay_status);
        }
        if (skip_ebay) {
            store.record_failed_run("a", answers);  // the same for the back-off
        } else {
            store.record_run("a", {}, answers);
        }
        return skip_ebay ? "skip" : std::to_string(ebay_status);
    };
    std::vector<std::string> runs;
    for (int i = 0; i < 8; ++i) {
        runs.push_back(run(i < 7 ? 429 : 200));
    }
    // The first 429 costs one run, the second two, the third four. The eighth run is the second of
    // those four skips, which leaves runs_to_skip at 2, and the 200 meant for it never gets used.
    EXPECT_THAT(runs, ElementsAre("429", "skip", "429", "skip", "skip", "429", "skip", "skip"));
    const auto back_offs = store.backed_off("a");
    ASSERT_EQ(back_offs.size(), 1u);
    EXPECT_EQ(back_offs[0].platform, "eBay");
    EXPECT_EQ(back_offs[0].status, 429);
    EXPECT_EQ(back_offs[0].runs_to_skip, 2);
    EXPECT_TRUE(store.backed_off("b").empty());       // each saved search has its own
    EXPECT_EQ(store.find_search("a")->run_count, 3);  // the skipping runs do not count

    // An answer that is no request to wait ends the streak; 503 is one and starts anew.
    runs.clear();
    // Two skips are left, so the first two 200s go unused. The third reaches eBay and resets the
    // streak: the 503 then costs one run, where a fourth doubling would have cost eight.
    for (const long status : {200, 200, 200, 503, 200, 200}) {
        runs.push_back(run(status));
    }
    EXPECT_THAT(runs, ElementsAre("skip", "skip", "200", "503", "skip", "200"));
    EXPECT_TRUE(store.backed_off("a").empty());
}

TEST(Store, HistoryObservesNewAndChangedPricesNewestFirst) {
    Store store(fresh_store_path());
    store.save_search(saved("a"));
    store.record_run("a",
                     {ad("https://x.example/1", 500), ad("https://x.example/2", 90, "IC-705")});
    store.record_run("a", {ad("https://x.example/1", 500)});  // unchanged: no observation
    store.record_run("a", {ad("https://x.example/1", 420)});
    const auto all = store.history();
    // The first run gives two observations, 500 and 90, the repeat none, and the change to 420 the
    // third, which comes first in the list.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].price, 420);
    EXPECT_EQ(all[0].url, "https://x.example/1");
    EXPECT_EQ(all[0].observed_at.size(), std::string("2026-12-21T03:40:00Z").size());
    const auto icom = store.history("ic-705");
    ASSERT_EQ(icom.size(), 1u);
    EXPECT_EQ(icom[0].price, 90);
    EXPECT_EQ(icom[0].model, "IC-705");
}

TEST(Store, ModelPricesAreMediansOfEachAdsLastPrice) {
    Store store(fresh_store_path());
    store.save_search(saved("a"));
    std::vector<quorvane::Listing> listings;
    for (const int price : {700, 500, 900, 600, 800}) {
        listings.push_back(ad("https://x.example/ft/" + std::to_string(price), price));
    }
    for (const int price : {100, 300}) {
        listings.push_back(ad("https://x.example/ic/" + std::to_string(price), price, "IC-705"));
    }
    listings.push_back(ad("https://x.example/none", 50, ""));
    store.record_run("a", listings);
    store.record_run("a", {ad("https://x.example/ft/900", 1900)});  // the last price counts

    const auto prices = store.model_prices();
    ASSERT_EQ(prices.size(), 2u);
    EXPECT_EQ(prices[0].model, "FT-710");
    // The last prices are 500, 600, 700, 800 and 1900, with 700 in the middle. If the old 900
    // still counted beside the 1900, the median would be 750 and the count 6.
    EXPECT_EQ(prices[0].median_price, 700);
    EXPECT_EQ(prices[0].ad_count, 5);
    EXPECT_EQ(prices[1].median_price, 200);  // even count: between the middle two
    // The argument is the least number of ads a model needs: FT-710 has five, IC-705 just two.
    EXPECT_EQ(store.model_prices(5).size(), 1u);
}

// "Jac\u212Ason II" (K KELVIN SIGN) is detected as JAC\u212ASON-II; an ad can also come with a
// lower-case model. Each model is one group, spelled as its first spelling in byte order.
TEST(Store, ModelPricesAndHistoryTakeTheSpellingsOfOneModelAsOne) {
    Store store(fresh_store_path());
    store.save_search(saved("a"));
    const std::string kelvin_jackson = "JAC\u212ASON-II";
    store.record_run(
        "a", {ad("https://x.example/1", 100, "JACKSON-II"),
              ad("https://x.example/2", 300, kelvin_jackson),
              ad("https://x.example/3", 200, "JACKSON-II"), ad("https://x.example/4", 50, "ic-705"),
              ad("https://x.example/5", 70, "IC-705")});
    const auto prices = store.model_prices();
    ASSERT_EQ(prices.size(), 2u);
    EXPECT_EQ(prices[0].model, "IC-705");
    EXPECT_EQ(prices[0].median_price, 60);
    EXPECT_EQ(prices[0].ad_count, 2);
    EXPECT_EQ(prices[1].model, "JACKSON-II");
    EXPECT_EQ(prices[1].median_price, 200);
    EXPECT_EQ(prices[1].ad_count, 3);
    EXPECT_EQ(store.model_prices(3).size(), 1u);

    // The history of a model finds every spelling, whichever is asked for.
    for (const std::string& asked : {std::string("jackson-ii"), kelvin_jackson}) {
        const auto history = store.history(asked);
        ASSERT_EQ(history.size(), 3u) << asked;
        // The Kelvin spelling was the middle ad of three, so index 1 finds it whichever way one
        // run is ordered. Rows keep their ad's own spelling, not the group's.
        EXPECT_EQ(history[1].model, kelvin_jackson) << asked;
    }
    EXPECT_EQ(store.history("IC-705").size(), 2u);
    EXPECT_TRUE(store.history("JACKSON").empty());
}

TEST(Store, QuotesAndNulBytesFromTitlesAreStoredAsGiven) {
    Store store(fresh_store_path());
    // Pasted into SQL, this name would end a quoted literal and start a statement of its own. It
    // is the key of the save, run and lookup calls below.
    const std::string name = "l'ami \"Bob\"; DROP TABLE saved_searches; --";
    // The length is explicit because a string made from the bare literal would stop at the NUL.
    store.save_search(saved(name, std::string("a\0b", 3)));
    const std::string title = std::string("Yaesu 'FT-710' \"neuf\"\0'); DELETE FROM ads; --", 46);
    const auto record =
        store.record_run(name, {ad("https://x.example/it's?id=1", 500, "FT'710", title)});
    ASSERT_EQ(record.events.size(), 1u);
    const auto history = store.history("FT'710");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].title, title);
    EXPECT_EQ(store.find_search(name)->request.query, std::string("a\0b", 3));
    EXPECT_EQ(store.searches().size(), 1u);
}

// Each case: how the file is made, and what the refusal says.
struct RefusedFile {
    const char* label;
    void (*make)(const std::filesystem::path&);
    const char* reason;
};

const RefusedFile REFUSED_FILES[] = {
    {"text file",
     [](const std::filesystem::path& path) {
         std::ofstream(path, std::ios::binary) << std::string(8192, 'x');
     },
     "not a Quorvane store or it is damaged"},
    {"another program's database",
     [](const std::filesystem::path& path) {
         // A valid SQLite database, so its format gives no reason to refuse it; what it lacks is
         // the store's application id.
         SqliteDatabase db(path);
         db.execute("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')");
     },
     "it is not a Quorvane store"},
    {"newer version",
     [](const std::filesystem::path& path) {
         { Store store(path); }
         // The file keeps the application id and schema that Store wrote, which leaves the version
         // number as the one reason to refuse it.
         SqliteDatabase db(path);
         db.execute("PRAGMA user_version = 99");
     },
     "newer version of Quorvane (store version 99"},
    {"damaged pages",
     [](const std::filesystem::path& path) {
         {
             Store store(path);
             store.save_search(saved("a"));
             std::vector<quorvane::Listing> many;
             for (int i = 0; i < 300; ++i) {
                 many.push_back(ad("https://x.example/" + std::to_string(i), 100 + i));
             }
             store.record_run("a", many);
             SqliteDatabase db(path);
             // Moves the write-ahead log into the main file and empties it. Otherwise SQLite could
             // read intact copies of the pages from the log, and the damage would go unnoticed.
             db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
         }
         std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
         // With SQLite's default pages of 4096 bytes, byte 12288 is the start of the fourth page,
         // and the write covers the fourth and fifth. The header on the first page stays intact,
         // so the damage lies further in.
         file.seekp(4096 * 3);
         file << std::string(4096 * 2, '\x5a');
     },
     "damaged"},
};

TEST(Store, FilesThatAreNotCurrentStoresAreRefusedAndLeftAlone) {
    for (const RefusedFile& refused : REFUSED_FILES) {
        const auto path = fresh_store_path(std::string("_") + refused.label);
        refused.make(path);
        const std::string before = bytes_of(path);
        try {
            Store store(path);
            // Unlike FAIL, this does not leave the test, so the remaining files are still tried.
            ADD_FAILURE() << refused.label << " was opened";
        } catch (const StoreError& error) {
            EXPECT_THAT(error.what(), HasSubstr(refused.reason)) << refused.label;
            EXPECT_THAT(error.what(), HasSubstr(path.string())) << refused.label;
            EXPECT_THAT(error.what(), HasSubstr("left as it is")) << refused.label;
        }
        EXPECT_EQ(bytes_of(path), before) << refused.label;
    }
}

}  // namespace
