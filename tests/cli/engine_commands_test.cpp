/*
 * Runs the commands that plan, fetch and read ad pages, and checks their output, messages and exit
 * statuses. `extract`, `candidates` and `adpage` read pages that the tests write to temporary
 * files, while `search` gets its pages from a `FakeWeb` that stands in for the platforms, reached
 * through `--proxy` and `--ca-bundle`. The fake web must outlive the runs that use its proxy
 * address. Results are read from standard output as JSON or CSV, while progress and failures are
 * read from stderr. Some tests change the environment, which the program inherits when it is
 * started.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "services/net/http_session.h"
#include "support/fake_web.h"
#include "support/network_guard.h"
#include "support/scoped_environment.h"

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using quorvane::testing::CliRun;
using quorvane::testing::run_cli;
using quorvane::testing::write_temp;

// Returns the keys in the order they were written. This needs `ordered_json`: the plain `json`
// type sorts its keys, and the order checks would then say nothing about the output.
std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// Two ads with links relative to the site and prices on either side of 700, so that a minimum
// price of 700 keeps only the second.
const std::string SUBITO_PAGE =
    "<ul><li><a href='/audio/yaesu-1.htm'>Yaesu FT-710 come nuovo</a> <p>650 €</p></li>"
    "<li><a href='/audio/yaesu-2.htm'>Yaesu FT-991A usato</a> <p>720 €</p></li></ul>";

TEST(EngineCommands, PlanListsTermsPlatformsAndUrls) {
    // The type is added to the query, which gives the terms `ab Micro`. The zone is not part of
    // the terms: it shows in the web-index query and in the country.
    const CliRun run = run_cli({"plan", "--query", "ab", "--zone", "Pays-Bas", "--type", "Micro"});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_EQ(run.output_lines.size(), 1u);
    const auto plan = nlohmann::ordered_json::parse(run.output_lines[0]);
    EXPECT_THAT(keys_of(plan), ElementsAre("terms", "plan", "limit", "pool_size", "platforms"));
    EXPECT_EQ(plan["terms"], "ab Micro");
    EXPECT_EQ(plan["plan"], nlohmann::json({"Marktplaats", "eBay"}));
    EXPECT_EQ(plan["limit"], 12);
    EXPECT_EQ(plan["pool_size"], 2);
    // Index 1 is eBay because the plan puts Marktplaats first for this zone.
    const auto& ebay = plan["platforms"][1];
    EXPECT_THAT(keys_of(ebay), ElementsAre("platform", "search_url", "index_query", "index_url",
                                           "fallback_limit", "country"));
    // The platform's own search gets the terms alone, with spaces written as `+`. The index query
    // adds the country, the word for price, the euro sign and the sites to look in.
    EXPECT_EQ(ebay["search_url"], "https://www.ebay.fr/sch/i.html?_nkw=ab+Micro&_sop=12");
    EXPECT_EQ(ebay["index_query"], "ab Micro Pays-Bas prix € (site:ebay.fr OR site:ebay.de)");
    EXPECT_THAT(ebay["index_url"].get<std::string>(),
                StartsWith("https://html.duckduckgo.com/html/?q=ab+Micro+Pays-Bas+prix+%E2%82%AC"));
    EXPECT_EQ(ebay["fallback_limit"], 6);
    EXPECT_EQ(ebay["country"], "Pays-Bas");

    EXPECT_EQ(run_cli({"plan", "--platform", "QTH"}).output_lines.size(), 1u);
}

TEST(EngineCommands, ExtractWritesListingsWithTheTwelveFields) {
    // A byte-order mark and one invalid byte: dropped and replaced.
    const std::string file = write_temp("\xEF\xBB\xBF<p>\xFF</p>" + SUBITO_PAGE);
    // The file comes last, which the CSV variant below relies on. The page holds two ads, so the
    // limit of 1 is what leaves a single listing.
    const std::vector<std::string> args{
        "extract",
        "--platform",
        "Subito",
        "--url",
        "https://www.subito.it/annunci-italia/vendita/usato/?q=yaesu",
        "--terms",
        "yaesu",
        "--limit",
        "1",
        file};
    const CliRun run = run_cli(args);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_EQ(run.output_lines.size(), 1u);
    const auto listing = nlohmann::ordered_json::parse(run.output_lines[0]);
    EXPECT_THAT(keys_of(listing),
                ElementsAre("title", "brand", "model", "type", "price", "currency", "country",
                            "platform", "state", "url", "date", "score"));
    // The page only has `/audio/yaesu-1.htm`. The scheme and host come from `--url`, so a saved
    // page still gives absolute links.
    EXPECT_EQ(listing["url"], "https://www.subito.it/audio/yaesu-1.htm");
    EXPECT_EQ(listing["price"], 650);
    EXPECT_EQ(listing["country"], "Italie");
    EXPECT_EQ(listing["score"], 100);

    auto csv = args;
    // Inserts before the last argument, so that the options stay ahead of the file.
    csv.insert(csv.end() - 1, {"--format", "csv"});
    const CliRun csv_run = run_cli(csv);
    ASSERT_EQ(csv_run.exit_status, 0) << csv_run.errors;
    // The heading and one listing. The byte-order mark comes once, before the first column name.
    ASSERT_EQ(csv_run.output_lines.size(), 2u);
    EXPECT_THAT(csv_run.output_lines[0], StartsWith("\xEF\xBB\xBFtitle;brand;"));
    EXPECT_THAT(csv_run.output_lines[1], StartsWith("Yaesu FT-710 come nuovo;Yaesu;FT-710;"));
}

TEST(EngineCommands, CharsetOptionDecodesTheFile) {
    // Byte 0x80 is the euro sign in windows-1252 (and in what browsers call latin1).
    const std::string file =
        write_temp("<div><a href='/itm/1'>Icom IC-7300 occasion</a> 650 \x80</div>");
    // Holds no file yet, since each variant below adds its own options first and the file after
    // them.
    const std::vector<std::string> args{"extract", "--platform", "eBay", "--url",
                                        "https://www.ebay.fr/sch/i.html?_nkw=icom"};
    auto with = args;
    with.insert(with.end(), {"--charset", "latin1", file});
    const CliRun decoded = run_cli(with);
    ASSERT_EQ(decoded.exit_status, 0) << decoded.errors;
    ASSERT_EQ(decoded.output_lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(decoded.output_lines[0])["price"], 650);

    auto without = args;
    without.push_back(file);
    EXPECT_TRUE(run_cli(without).output_lines.empty());  // U+FFFD is no currency

    auto unknown = args;
    unknown.insert(unknown.end(), {"--charset", "no-such-charset", file});
    // An unknown charset counts as a bad argument, status 2, not as a failure to read the file.
    EXPECT_EQ(run_cli(unknown).exit_status, 2);
}

TEST(EngineCommands, CandidatesKeepOrderAndDuplicates) {
    const std::string file = write_temp(
        "<a href='//duckduckgo.com/l/?uddg=https%3A%2F%2Fwww.subito.it%2Fa%2F2.htm'>x</a>"
        "<a href='https://www.subito.it/a/1.htm'>y</a>"
        "<a href='/html/?q=next'>next</a>"
        "<a "
        "href='//duckduckgo.com/l/?uddg=https%3A%2F%2Fwww.subito.it%2Fa%2F2.htm&amp;rut=1'>z</a>");
    // The redirect links are replaced by the decoded address in their `uddg` parameter, and the
    // relative link to the next page is dropped. The last link differs from the first only by its
    // `rut` parameter, so both give the same address, and it must appear twice. Each output line
    // is a JSON string, hence the quotes in the expected text.
    const CliRun run = run_cli({"candidates", "--platform", "Subito", "--terms", "yaesu", file});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_THAT(run.output_lines, ElementsAre(R"("https://www.subito.it/a/2.htm")",
                                              R"("https://www.subito.it/a/1.htm")",
                                              R"("https://www.subito.it/a/2.htm")"));
}

TEST(EngineCommands, AdpageShowsTitlesBlockTextAndListing) {
    const std::string file = write_temp(
        "<html><head><title>Annonce 123</title><meta property='og:title' content='Yaesu FT-817ND'>"
        "</head><body><p>Portatile QRP, 450 €</p></body></html>");
    // The page has two different titles, which shows the choice between them: `title` takes the
    // `og:title` value over the `<title>` element. The block text holds the element's text and the
    // body, but not the `content` attribute, so `Yaesu FT-817ND` is absent from it.
    const CliRun run = run_cli({"adpage", "--platform", "Subito", "--url",
                                "https://www.subito.it/a/9.htm", "--terms", "yaesu", file});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_EQ(run.output_lines.size(), 1u);
    const auto result = nlohmann::ordered_json::parse(run.output_lines[0]);
    EXPECT_THAT(keys_of(result),
                ElementsAre("title_element", "meta_title", "title", "block_text", "listing"));
    EXPECT_EQ(result["title_element"], "Annonce 123");
    EXPECT_EQ(result["meta_title"], "Yaesu FT-817ND");
    EXPECT_EQ(result["title"], "Yaesu FT-817ND");
    EXPECT_EQ(result["block_text"], "Annonce 123 Portatile QRP, 450 €");
    EXPECT_EQ(result["listing"]["price"], 450);

    // Same page, but the terms do not match the ad. The command still writes its object, with a
    // null listing. `at(0)` throws if there is no line, where `[0]` would be undefined behaviour.
    const CliRun refused = run_cli({"adpage", "--platform", "Subito", "--url",
                                    "https://www.subito.it/a/9.htm", "--terms", "icom", file});
    EXPECT_TRUE(nlohmann::json::parse(refused.output_lines.at(0))["listing"].is_null());
}

TEST(EngineCommands, BadArgumentsGiveUsageAndStatus2) {
    const std::string file = write_temp("<p></p>");
    // In order: an unknown option, a stray argument, an option without its value, an option given
    // twice, then a missing platform, file, platform and URL, and last an argument to a command
    // that takes none. Each case needs at least two entries, because the messages below read
    // `args[1]`.
    const std::vector<std::vector<std::string>> cases{
        {"plan", "--colour", "red"},
        {"plan", "stray"},
        {"plan", "--query"},
        {"plan", "--zone", "France", "--zone", "Italie"},
        {"extract", "--url", "https://www.ebay.fr/", file},
        {"extract", "--platform", "eBay", "--url", "https://www.ebay.fr/"},
        {"candidates", file},
        {"adpage", "--platform", "eBay", file},
        {"classify", "stray"},
    };
    for (const auto& args : cases) {
        const CliRun run = run_cli(args);
        EXPECT_EQ(run.exit_status, 2) << args[0] << " " << args[1];
        EXPECT_THAT(run.errors, HasSubstr("Usage: quorvane-cli " + args[0])) << args[1];
        EXPECT_TRUE(run.output_lines.empty());
    }
}

TEST(EngineCommands, UnreadableFileIsAClearFailure) {
    // A path that does not exist, and a folder. On Linux a folder can be opened for reading and
    // only the read itself fails, so checking the opening alone would let the second case through
    // as an empty page.
    for (const std::string& path : {std::string("/nonexistent/page.html"), testing::TempDir()}) {
        const CliRun run = run_cli({"candidates", "--platform", "Subito", path});
        EXPECT_EQ(run.exit_status, 1) << path;
        EXPECT_THAT(run.errors, HasSubstr("cannot read " + path)) << path;
    }
}

TEST(EngineCommands, SearchThroughTheFakeWeb) {
    const nlohmann::json scenario = {
        {"routes",
         {{{"host", "www.subito.it"},
           {"path", "/annunci-italia/vendita/usato/"},
           {"body", "<html><body>" + SUBITO_PAGE + "</body></html>"}}}}};
    // Has to be built before the argument list, which takes the proxy address and the certificate
    // bundle from it.
    quorvane::testing::FakeWeb web(scenario);
    // The platform must stay at index 4: the failing search at the end of this test replaces it by
    // position.
    const std::vector<std::string> base{"search",        "--query",     "yaesu",
                                        "--platform",    "Subito",      "--proxy",
                                        web.proxy_url(), "--ca-bundle", web.ca_bundle()};
    const CliRun run = run_cli(base);
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_EQ(run.output_lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(run.output_lines[0])["price"], 650);
    EXPECT_THAT(run.errors, HasSubstr("Subito: 2 annonce(s) directe(s)\n"));

    // The search itself succeeds and reports its progress on stderr first, so only the end of the
    // text is compared. Output that cannot be written turns the status from 0 to 1.
    const CliRun unwritten = run_cli(base, "", "/dev/full");
    EXPECT_EQ(unwritten.exit_status, 1);
    EXPECT_THAT(unwritten.errors, EndsWith("\nquorvane-cli: cannot write to standard output\n"));

    auto csv = base;
    // The minimum of 700 drops the ad at 650 and keeps the one at 720, which leaves the heading
    // and one row.
    csv.insert(csv.end(), {"--format", "csv", "--price-min", "700"});
    const CliRun csv_run = run_cli(csv);
    ASSERT_EQ(csv_run.exit_status, 0) << csv_run.errors;
    ASSERT_EQ(csv_run.output_lines.size(), 2u);
    // CSV rows end in CR LF. `run_cli` splits at the LF, so the CR stays at the end of the line.
    EXPECT_EQ(csv_run.output_lines[0],
              "\xEF\xBB\xBFtitle;brand;model;type;price;currency;"
              "country;platform;state;url;date;score\r");
    EXPECT_THAT(csv_run.output_lines[1], StartsWith("Yaesu FT-991A usato;Yaesu;FT-991A;"));

    // No route for the other platform: its error lines come at the end, on stderr, and as
    // the only platform asked failed, so does the search.
    auto failing = base;
    failing[4] = "HamAds";
    const CliRun failed = run_cli(failing);
    EXPECT_EQ(failed.exit_status, 3);
    EXPECT_TRUE(failed.output_lines.empty());
    EXPECT_THAT(failed.errors, HasSubstr("HamAds: 0 annonce exploitable\n"
                                         "HamAds: accès direct impossible ("));
    // A platform is tried directly and then through the web index. Both attempts must be reported,
    // each with its own line.
    EXPECT_THAT(failed.errors, HasSubstr("HamAds: index web impossible ("));
    EXPECT_THAT(failed.errors, HasSubstr("quorvane-cli: every platform failed\n"));
}

// Hosts that the environment sends around every proxy still go through the one given.
TEST(EngineCommands, SearchThroughTheGivenProxyWhateverNoProxySays) {
    const nlohmann::json scenario = {
        {"routes",
         {{{"host", "www.subito.it"},
           {"path", "/annunci-italia/vendita/usato/"},
           {"body", "<html><body>" + SUBITO_PAGE + "</body></html>"}},
          {{"host", "direct.localhost"}, {"path", "/"}, {"body", "ici"}}}}};
    quorvane::testing::FakeWeb web(scenario);
    // `*` tells libcurl to use no proxy for any host. It applies to the session in this process
    // and, as an inherited variable, to the program started below.
    const quorvane::testing::ScopedEnvironment every_host("no_proxy", "*");
    // The same session code in this process first, on a host of this machine: should it go
    // around the proxy, the search below would leave the machine for the platform's host.
    quorvane::HttpSession session{web.http_settings()};
    const quorvane::HttpResponse local = session.get(
        "https://direct.localhost/", {std::chrono::seconds(10), std::chrono::seconds(30)});
    // Has to be an `ASSERT`: if the proxy was bypassed, the test must stop here, before the search
    // is started.
    ASSERT_TRUE(local.ok()) << local.error;

    const CliRun run = run_cli({"search", "--query", "yaesu", "--platform", "Subito", "--proxy",
                                web.proxy_url(), "--ca-bundle", web.ca_bundle()});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output_lines.size(), 2u);
    EXPECT_THAT(run.errors, HasSubstr("Subito: 2 annonce(s) directe(s)\n"));
}

TEST(EngineCommands, SearchTableShowsTerminalControlsAsPlaceholders) {
    // An escape sequence, a bell, a right-to-left override and an isolate: what a terminal
    // would act on instead of showing (the page writes the first two as character references;
    // raw, the HTML parser replaces them). JSON keeps them, escaped.
    const std::string page_title = "Yaesu FT-710 &#27;[2J&#7;\u202Eossa\u2066x\u2069 fin";
    // The title once the HTML parser has decoded the references: `&#27;` is the escape byte and
    // `&#7;` the bell. The other three characters stand in the page as they are.
    const std::string title = "Yaesu FT-710 \x1b[2J\a\u202Eossa\u2066x\u2069 fin";
    const nlohmann::json scenario = {
        {"routes",
         {{{"host", "www.subito.it"},
           {"path", "/annunci-italia/vendita/usato/"},
           {"body", "<ul><li><a href='/audio/yaesu-3.htm'>" + page_title +
                        "</a> <p>650 €</p></li></ul>"}}}}};
    quorvane::testing::FakeWeb web(scenario);
    std::vector<std::string> args{"search",        "--query",  "yaesu",         "--platform",
                                  "Subito",        "--proxy",  web.proxy_url(), "--ca-bundle",
                                  web.ca_bundle(), "--format", "table"};
    // In the table each of the five control characters becomes one U+FFFD, and the printable rest
    // of the escape sequence, `[2J`, stays. Removing them instead would hide that the title held
    // something unusual.
    const CliRun table = run_cli(args);
    ASSERT_EQ(table.exit_status, 0) << table.errors;
    ASSERT_EQ(table.output_lines.size(), 2u);
    EXPECT_THAT(table.output_lines[1],
                StartsWith("Yaesu FT-710 \uFFFD[2J\uFFFD\uFFFDossa\uFFFDx\uFFFD fin  Yaesu  "));

    // Works because the format's value is the last argument. The same search in JSON must give the
    // title back unchanged.
    args.back() = "jsonl";
    const CliRun json = run_cli(args);
    ASSERT_EQ(json.output_lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(json.output_lines[0])["title"], title);
}

TEST(EngineCommands, SearchFailsOnlyWhenNoPlatformAnswered) {
    // Subito's page answers without any ad; eBay and every web-index request get a 404.
    const nlohmann::json scenario = {
        {"routes",
         {{{"host", "www.subito.it"},
           {"path", "/annunci-italia/vendita/usato/"},
           {"body", "<html><body><p>Nessun risultato</p></body></html>"}}}}};
    quorvane::testing::FakeWeb web(scenario);
    const std::vector<std::string> base{"search",        "--query",     "yaesu",        "--proxy",
                                        web.proxy_url(), "--ca-bundle", web.ca_bundle()};
    // The filters decide which platforms are asked, and the number is the expected status. It is 3
    // only if no platform asked gave an answer: with the zone `Italie`, Subito's empty page is
    // enough for 0 although eBay fails.
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"--platform", "Subito"}, 0},  // answered with no ads: not a failure
        {{"--zone", "Italie"}, 0},      // Subito answered, eBay failed
        {{"--platform", "eBay"}, 3},
        {{"--zone", "Royaume-Uni"}, 3},  // eBay alone
    };
    for (const auto& [filters, status] : cases) {
        auto args = base;
        args.insert(args.end(), filters.begin(), filters.end());
        const CliRun run = run_cli(args);
        EXPECT_EQ(run.exit_status, status) << filters[0] << " " << filters[1] << "\n" << run.errors;
        // No case finds an ad, so only the status tells an empty result from a failed search.
        EXPECT_TRUE(run.output_lines.empty());
    }
}

// A search that a test runs without the fake web's proxy inherits the test's network guard:
// its requests fail at once, saying where they would have gone.
TEST(EngineCommands, SearchWithoutTheFakeWebStaysOnThisMachine) {
    const CliRun run = run_cli({"search", "--query", "yaesu", "--platform", "Subito"});
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_THAT(run.errors, HasSubstr("Subito: accès direct impossible (Failed to connect to " +
                                      std::string(quorvane::testing::OUTSIDE_THE_FAKE_WEB)));
}

TEST(EngineCommands, LibcurlAndSqliteLoadOnlyForTheCommandsThatUseThem) {
    // Libraries that cannot be loaded, found before the system's.
    const std::string folder =
        testing::TempDir() + "unloadable_libraries_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    // These are the names the program asks the loader for, as the paths in the messages below
    // show. A text file under such a name is found but refused, and the error then names this
    // folder.
    for (const char* name : {"libcurl.so.4", "libsqlite3.so.0"}) {
        std::ofstream(folder + "/" + name) << "not a library";
    }
    // The loader reads this variable when a process starts, so it affects the programs started
    // below and not the libraries of the running test.
    const quorvane::testing::ScopedEnvironment library_path("LD_LIBRARY_PATH", folder);

    // Success shows that `extract` needs neither library. If the program were linked against them,
    // the loader would stop it before `main`, and this run would fail too.
    const CliRun extract = run_cli({"extract", "--platform", "Subito", "--url",
                                    "https://www.subito.it/annunci-italia/vendita/usato/?q=yaesu",
                                    write_temp(SUBITO_PAGE)});
    EXPECT_EQ(extract.exit_status, 0) << extract.errors;
    EXPECT_EQ(extract.output_lines.size(), 2u);

    // Should the real libcurl load after all, the request goes no further than a closed port.
    const CliRun search = run_cli(
        {"search", "--query", "yaesu", "--platform", "Subito", "--proxy", "http://127.0.0.1:9"});
    // A libcurl that cannot be loaded counts as a failed request. The only platform asked has then
    // failed, hence 3 and not 1.
    EXPECT_EQ(search.exit_status, 3);
    EXPECT_THAT(search.errors, HasSubstr("Subito: accès direct impossible (impossible de charger "
                                         "libcurl, nécessaire aux requêtes : " +
                                         folder + "/libcurl.so.4: "));

    const std::string store = folder + "/store.sqlite3";
    // Here the failure is in opening the store, a runtime error with status 1. The message names
    // both the store and the library file.
    const CliRun searches = run_cli({"searches", "list", "--db", store});
    EXPECT_EQ(searches.exit_status, 1);
    EXPECT_THAT(searches.errors,
                StartsWith("quorvane-cli: cannot open the store " + store +
                           ": cannot load SQLite: " + folder + "/libsqlite3.so.0: "));
    // Reached even after a failed check, since the checks above are `EXPECT`s, which do not end
    // the test.
    std::filesystem::remove_all(folder);
}

}  // namespace
