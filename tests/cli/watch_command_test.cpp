/*
 * Runs the command-line program against a fake web and a store on disk, and checks exit statuses,
 * printed lines, messages and what the store keeps. The fixture gives each test its own folder; a
 * test replaces the Subito page there, runs the program again on the same store and looks for the
 * differences in the output. State passes from run to run through that store, so the order of runs
 * within a test matters. The last test starts the program in the background, follows its output
 * file and stops it with a signal.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "cli/cli_run.h"
#include "support/fake_web.h"

extern char** environ;

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

using quorvane::testing::CliRun;
using quorvane::testing::FakeWeb;
using quorvane::testing::run_cli;

constexpr const char* SUBITO = "www.subito.it";
constexpr const char* EBAY_IT = "www.ebay.it";

// A Subito results page of (id, price) ads, all matching the query "yaesu".
std::string subito_page(const std::vector<std::pair<int, int>>& ads) {
    // The id sets both the link and the model: id 1 gives /audio/yaesu-1.htm and the title "Yaesu
    // FT-701 usato". Later checks rely on this to tell which ad an event or a history line is
    // about.
    std::string items;
    for (const auto& [id, price] : ads) {
        items += "<li><a href='/audio/yaesu-" + std::to_string(id) + ".htm'>Yaesu FT-" +
                 std::to_string(700 + id) + " usato</a> <p>" + std::to_string(price) +
                 " €</p></li>";
    }
    return "<html><body><ul>" + items + "</ul></body></html>";
}

// A file that does not exist yet reads as an empty string, which the polling of the background
// run's output relies on.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits at line feeds only: a carriage return stays at the end of its line, and a final line feed
// adds no empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Counts from the start of the fake web, not per run, so a run that leaves a host out shows as an
// unchanged number.
std::size_t requests_to(const FakeWeb& web, const std::string& host) {
    std::size_t count = 0;
    for (const auto& request : web.requests()) {
        count += request["host"] == host;
    }
    return count;
}

// A folder of the running test, holding the Subito page that the fake web reads per request,
// and the store; named after the process too, so that builds running the same tests at once
// keep apart.
class WatchTest : public ::testing::Test {
  protected:
    WatchTest()
        : dir_(std::filesystem::path(::testing::TempDir()) /
               ("watch_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        // Emptied first, since a folder left by an earlier process with the same number could hold
        // an old store, and the first run would then not be a first run.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }

    // Written beside and renamed into place, so that the fake web never reads half a page.
    void serve(const std::string& page) const {
        // The unnamed stream is closed at the end of this statement, so the page is completely
        // written before the rename puts it in place.
        std::ofstream(dir_ / "subito.html.new") << page;
        std::filesystem::rename(dir_ / "subito.html.new", dir_ / "subito.html");
    }

    // Subito serves the page file; eBay's search page answers `ebay_status`.
    nlohmann::json scenario(int ebay_status) const {
        return {{"routes",
                 {{{"host", SUBITO},
                   {"path", "/annunci-italia/vendita/usato/"},
                   {"body_file", "subito.html"}},
                  {{"host", EBAY_IT}, {"status", ebay_status}, {"body", "wait"}}}}};
    }

    std::vector<std::string> watch_args(const FakeWeb& web) const {
        // Neither --once nor --every is given here; each test adds its own mode. The arguments
        // name the same store each time, which is what lets a later run know the ads of an earlier
        // one.
        return {"watch",         "--query",     "yaesu",        "--zone", "Italie",
                "--name",        "FT usato",    "--db",         db(),     "--proxy",
                web.proxy_url(), "--ca-bundle", web.ca_bundle()};
    }

    std::string db() const { return (dir_ / "store.sqlite3").string(); }

    std::filesystem::path dir_;
};

TEST_F(WatchTest, ThreeRunsGiveTheBaselineANewAdAndAPriceDrop) {
    FakeWeb web(scenario(429), dir_.string());
    auto once = watch_args(web);
    once.push_back("--once");
    auto notified = once;
    const std::string notify_file = (dir_ / "notified.jsonl").string();
    // In "sh -c", the word after the script becomes $0 and the next one $1, hence the second "sh"
    // before the file name. The option comes last because it takes all the arguments that follow
    // it as the program to run.
    notified.insert(notified.end(),
                    {"--notify-command", "sh", "-c", "cat >> \"$1\"", "sh", notify_file});

    serve(subito_page({{1, 650}, {2, 720}}));
    const CliRun baseline = run_cli(notified);
    EXPECT_EQ(baseline.exit_status, 0) << baseline.errors;
    // A first run only records the ads it finds as the baseline: both are counted in the message
    // and neither is printed.
    EXPECT_THAT(baseline.output_lines, IsEmpty());
    EXPECT_THAT(baseline.errors, HasSubstr("first run of 'FT usato': 2 ad(s)"));
    EXPECT_EQ(requests_to(web, EBAY_IT), 1u);

    serve(subito_page({{1, 650}, {2, 720}, {3, 400}}));
    const CliRun second = run_cli(notified);
    EXPECT_EQ(second.exit_status, 0) << second.errors;
    ASSERT_THAT(second.output_lines, SizeIs(1));
    // An ordered_json keeps the keys as they were written; the plain json type would sort them,
    // and the check of their order below would mean nothing.
    const auto added = nlohmann::ordered_json::parse(second.output_lines[0]);
    std::vector<std::string> keys;
    for (const auto& item : added.items()) {
        keys.push_back(item.key());
    }
    EXPECT_THAT(keys, ElementsAre("title", "brand", "model", "type", "price", "currency", "country",
                                  "platform", "state", "url", "date", "score", "event"));
    EXPECT_EQ(added["event"], "new");
    EXPECT_EQ(added["url"], "https://www.subito.it/audio/yaesu-3.htm");
    // eBay answered 429: this run leaves it out.
    EXPECT_EQ(requests_to(web, EBAY_IT), 1u);
    EXPECT_THAT(second.errors, HasSubstr("eBay skipped after HTTP 429"));

    // Only ad 1 changes, from 650 to 600, so one event is expected. The first 429 cost eBay one
    // run, the second, so this third run asks it again.
    serve(subito_page({{1, 600}, {2, 720}, {3, 400}}));
    const CliRun third = run_cli(notified);
    EXPECT_EQ(third.exit_status, 0) << third.errors;
    ASSERT_THAT(third.output_lines, SizeIs(1));
    const auto dropped = nlohmann::json::parse(third.output_lines[0]);
    EXPECT_EQ(dropped["event"], "price_drop");
    EXPECT_EQ(dropped["url"], "https://www.subito.it/audio/yaesu-1.htm");
    EXPECT_EQ(dropped["price"], 600);
    EXPECT_EQ(dropped["previous_price"], 650);
    EXPECT_EQ(requests_to(web, EBAY_IT), 2u);  // asked again, refused again

    // The notify command got each event on its standard input, as printed.
    EXPECT_THAT(lines_of(read_all(notify_file)),
                ElementsAre(second.output_lines[0], third.output_lines[0]));

    // The second 429 in a row doubles the wait.
    const CliRun shown = run_cli({"searches", "show", "FT usato", "--db", db()});
    ASSERT_EQ(shown.exit_status, 0) << shown.errors;
    const auto search = nlohmann::json::parse(shown.output_lines.at(0));
    EXPECT_EQ(search["runs"], 3);
    EXPECT_EQ(search["shown"], 3);
    EXPECT_EQ(search["request"]["zone"], "Italie");
    // The first refusal made one run skip eBay; the refusal in the third run makes it two.
    EXPECT_EQ(search["backed_off"],
              nlohmann::json::parse(R"([{"platform":"eBay","status":429,"runs_to_skip":2}])"));

    // A notify command that fails is reported; the run still prints and succeeds.
    serve(subito_page({{1, 600}, {2, 720}, {3, 400}, {4, 300}}));
    // Built from the arguments without a notify command. The new ad 4 gives the run one event,
    // without which there would be nothing to hand to the failing program.
    auto failing = once;
    failing.insert(failing.end(), {"--notify-command", "false"});
    const CliRun reported = run_cli(failing);
    EXPECT_EQ(reported.exit_status, 0) << reported.errors;
    EXPECT_THAT(reported.output_lines, SizeIs(1));
    EXPECT_THAT(reported.errors, HasSubstr("--notify-command failed: false exited with status 1"));

    const CliRun history = run_cli({"history", "--model", "ft-701", "--db", db()});
    ASSERT_EQ(history.exit_status, 0) << history.errors;
    // FT-701 is ad 1, seen in four runs at 650, 650, 600 and 600. Only the changes of price make a
    // line, the latest first.
    ASSERT_THAT(history.output_lines, SizeIs(2));
    EXPECT_EQ(nlohmann::json::parse(history.output_lines[0])["price"], 600);
    EXPECT_EQ(nlohmann::json::parse(history.output_lines[1])["price"], 650);
}

TEST_F(WatchTest, IncludeExistingPrintsTheFirstRunInTheFormatAsked) {
    FakeWeb web(scenario(404), dir_.string());
    serve(subito_page({{1, 650}, {2, 720}, {3, 800}}));
    auto args = watch_args(web);
    // The list is split at commas, with spaces trimmed and the empty last entry dropped. Terms
    // match whatever their case, so "ft-702" removes the ad titled FT-702; of three ads one is
    // left, giving a header and one record.
    args.insert(args.end(), {"--platform", "Subito", "--exclude", "ft-702, FT-703 ,", "--once",
                             "--include-existing", "--format", "csv"});
    const CliRun run = run_cli(args);
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    ASSERT_THAT(run.output_lines, SizeIs(2));
    EXPECT_EQ(run.output_lines[0],
              "\xEF\xBB\xBFtitle;brand;model;type;price;currency;country;platform;state;url;"
              "date;score;event;previous_price\r");
    EXPECT_THAT(run.output_lines[1], ::testing::StartsWith("Yaesu FT-701 usato;"));
    // A new ad has no previous price, so its last cell is empty. The carriage return is the first
    // half of the record's CRLF.
    EXPECT_THAT(run.output_lines[1], ::testing::EndsWith(";100;new;\r"));
    const CliRun shown = run_cli({"searches", "show", "FT usato", "--db", db()});
    EXPECT_EQ(nlohmann::json::parse(shown.output_lines.at(0))["request"]["exclude"],
              nlohmann::json({"ft-702", "FT-703"}));

    // Events that cannot be written are not kept: the next run tells them again.
    auto unwritten = args;
    // Replaces the value after --name, so that this run belongs to a saved search of its own. With
    // --include-existing its first run has events to write, which the failure needs.
    unwritten[std::find(args.begin(), args.end(), "--name") - args.begin() + 1] = "full";
    // Writes to /dev/full fail as if the disk were full.
    const CliRun full = run_cli(unwritten, "", "/dev/full");
    EXPECT_EQ(full.exit_status, 1);
    EXPECT_THAT(full.errors, HasSubstr("this run is not kept"));
    const auto kept = run_cli({"searches", "show", "full", "--db", db()});
    // The search itself is saved, but the run is not counted.
    EXPECT_EQ(nlohmann::json::parse(kept.output_lines.at(0))["runs"], 0);

    *std::find(args.begin(), args.end(), "--once") = "--once=yes";
    const CliRun valued = run_cli(args);
    EXPECT_EQ(valued.exit_status, 2);
    EXPECT_THAT(valued.errors, HasSubstr("option --once takes no value"));
}

TEST_F(WatchTest, ARunWhereEveryPlatformFailsIsNoStartingPoint) {
    FakeWeb web(scenario(503), dir_.string());
    std::vector<std::string> args{
        "watch",         "--query",     "yaesu",         "--platform", "eBay", "--zone",
        "Italie",        "--name",      "ebay",          "--db",       db(),   "--proxy",
        web.proxy_url(), "--ca-bundle", web.ca_bundle(), "--once"};
    const CliRun failed = run_cli(args);
    // Status 3 tells a run in which no platform answered from a usage error (2) and from other
    // failures (1).
    EXPECT_EQ(failed.exit_status, 3);
    EXPECT_THAT(failed.output_lines, IsEmpty());
    EXPECT_THAT(failed.errors, HasSubstr("every platform failed"));
    const auto search = nlohmann::json::parse(
        run_cli({"searches", "show", "ebay", "--db", db()}).output_lines.at(0));
    // The run does not count, so the next one that succeeds is still the first, yet the back-off
    // is kept. Without the latter the platform would be asked again at once.
    EXPECT_EQ(search.at("runs"), 0);
    EXPECT_EQ(search.at("backed_off").at(0).at("status"), 503);

    // Its only platform backed off, the next run asks nothing and fails nothing.
    const CliRun skipped = run_cli(args);
    EXPECT_EQ(skipped.exit_status, 0) << skipped.errors;
    EXPECT_EQ(requests_to(web, EBAY_IT), 1u);

    const CliRun list = run_cli({"searches", "list", "--db", db()});
    EXPECT_THAT(list.output_lines, SizeIs(1));
    EXPECT_EQ(run_cli({"searches", "remove", "ebay", "--db", db()}).exit_status, 0);
    // The second removal finds no search of that name and fails, which also shows that the first
    // one took effect.
    EXPECT_EQ(run_cli({"searches", "remove", "ebay", "--db", db()}).exit_status, 1);
    EXPECT_THAT(run_cli({"searches", "list", "--db", db()}).output_lines, IsEmpty());
}

TEST_F(WatchTest, OtherFiltersUnderATakenNameAndBadOptionsAreRefused) {
    // Shows that the store can be opened at this path, so the refusals below come from the
    // arguments.
    ASSERT_EQ(run_cli({"searches", "list", "--db", db()}).exit_status, 0);
    const std::vector<std::vector<std::string>> cases{
        {"watch", "--every", "5m"},
        {"watch", "--every", "10"},
        {"watch", "--every", "m"},
        {"watch", "--format", "xml"},
        {"watch", "--price-min", "cent"},
        {"watch", "--notify-command"},
        {"searches"},
        {"searches", "rename", "a"},
        {"searches", "show"},
        {"history", "--format", "xml"},
    };
    for (auto args : cases) {
        // After --notify-command every argument is the program's.
        args.insert(args[0] == "watch" ? args.begin() + 1 : args.end(), {"--db", db()});
        const CliRun run = run_cli(args);
        EXPECT_EQ(run.exit_status, 2) << args.back();
        EXPECT_THAT(run.errors, HasSubstr("Usage: quorvane-cli " + args[0])) << args.back();
    }

    // The saved search is made on its first run (here one where no platform can be reached);
    // later watches of that name take its filters and may not give others.
    const std::vector<std::string> first{
        "watch", "--query", "yaesu",   "--platform",         "QTH",   "--name", "qth",
        "--db",  db(),      "--proxy", "http://127.0.0.1:1", "--once"};
    EXPECT_EQ(run_cli(first).exit_status, 3);
    // Has no --once: the command must be refused before its first run, since an accepted one would
    // go on watching.
    const CliRun other = run_cli({"watch", "--query", "icom", "--name", "qth", "--db", db()});
    EXPECT_EQ(other.exit_status, 2);
    EXPECT_THAT(other.errors, HasSubstr("the saved search 'qth' has other filters"));
    EXPECT_EQ(run_cli(first).exit_status, 3);  // the same filters are welcome

    const std::string text_file = (dir_ / "notes.txt").string();
    std::ofstream(text_file) << "my notes, not a store\n";
    const CliRun foreign = run_cli({"searches", "list", "--db", text_file});
    EXPECT_EQ(foreign.exit_status, 1);
    EXPECT_THAT(foreign.errors, HasSubstr("not a Quorvane store"));
    // The refused file must keep its content; opening it as a store may not write to it.
    EXPECT_EQ(read_all(text_file), "my notes, not a store\n");
}

// quorvane-cli watch in the background with the given extra environment; stdout and stderr
// to files.
pid_t start_watch(const std::vector<std::string>& args, const std::string& environment,
                  const std::filesystem::path& output, const std::filesystem::path& errors) {
    std::vector<std::string> all{QUORVANE_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, which must therefore stay unchanged and alive
    // until the process has been spawned. Both lists must end in a null pointer.
    std::vector<char*> argv;
    for (auto& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        env.push_back(*e);
    }
    std::string extra = environment;
    env.push_back(extra.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The files are opened in the child, before the program starts, and emptied if they exist; the
    // test can read them while the program is still writing.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits (giving up after a long while, so a fault fails instead of hanging) until `done`.
template <typename Done>
bool eventually(Done done) {
    // The steady clock does not jump when the system time is set, so the limit stays at 60
    // seconds.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST_F(WatchTest, KeepsRunningAtItsIntervalUntilSigterm) {
    FakeWeb web(scenario(404), dir_.string());
    serve(subito_page({{1, 650}}));
    auto args = watch_args(web);
    args.insert(args.end(), {"--every", "1s", "--platform", "Subito"});
    const auto output = dir_ / "watch.out";
    const pid_t watch =
        start_watch(args, "QUORVANE_WATCH_MIN_INTERVAL=1s", output, dir_ / "watch.err");
    ASSERT_GT(watch, 0);

    // Waiting for two requests lets the baseline run take the page with one ad before the page
    // changes. If it changed too early, ad 5 could become part of the baseline and not be
    // reported.
    ASSERT_TRUE(eventually([&] { return requests_to(web, SUBITO) >= 2; }));
    EXPECT_EQ(read_all(output), "");
    serve(subito_page({{1, 650}, {5, 300}}));
    ASSERT_TRUE(eventually([&] { return !read_all(output).empty(); }));
    // The file may be seen with only part of a line in it. The line feed marks the line as
    // complete; back() is allowed because the wait before made sure that the text is not empty.
    ASSERT_TRUE(eventually([&] { return read_all(output).back() == '\n'; }));
    kill(watch, SIGTERM);
    int status = 0;
    waitpid(watch, &status, 0);
    // A process killed by the signal would not count as exited, so this asks for an orderly stop
    // on SIGTERM, and the next check for status 0.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto lines = lines_of(read_all(output));
    // One line, however many runs passed after the page changed: a reported ad is not reported
    // again.
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_EQ(nlohmann::json::parse(lines[0])["url"], "https://www.subito.it/audio/yaesu-5.htm");
    EXPECT_THAT(read_all(dir_ / "watch.err"), HasSubstr("first run of 'FT usato'"));
}

}  // namespace
