/*
 * Checks the conventions that the commands share: help texts, exit statuses, messages for refused
 * values and the failure to write standard output. The tests are mostly tables of argument lists,
 * each run as a separate process through `run_cli`. Status 1 stands for a runtime failure and 2
 * for refused arguments, and a refused command must leave standard output empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using quorvane::testing::CliRun;
using quorvane::testing::run_cli;
using quorvane::testing::write_temp;

// Puts back the newlines that `run_cli` removed, so that a search can span several lines or anchor
// on a line start with `\n`. The text ends with a newline even if the program's last line had
// none.
std::string output_of(const CliRun& run) {
    std::string text;
    for (const std::string& line : run.output_lines) {
        text += line + '\n';
    }
    return text;
}

TEST(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
    // The page holds one Subito ad link, so that `candidates` has something to write.
    const std::string page = write_temp("<a href='https://www.subito.it/a/1.htm'>y</a>");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"plan"}, ""},
        {{"--help"}, ""},
        {{"classify"}, "\"Icom IC-7300\"\n"},
        {{"candidates", "--platform", "Subito", page}, ""},
    };
    for (const auto& [args, input] : cases) {
        // Writes to `/dev/full` fail with a full-device error. The whole error text is compared,
        // so these commands must print nothing else on stderr.
        const CliRun run = run_cli(args, input, "/dev/full");
        EXPECT_EQ(run.exit_status, 1) << args[0];
        EXPECT_EQ(run.errors, "quorvane-cli: cannot write to standard output\n") << args[0];
    }
}

TEST(CommandLine, HelpListsTheExitStatuses) {
    const CliRun run = run_cli({"--help"});
    ASSERT_EQ(run.exit_status, 0);
    EXPECT_THAT(output_of(run), HasSubstr("Exit status:\n  0  success\n  1  runtime error, or "
                                          "standard output could not be written\n  2  bad "
                                          "arguments\n  3  every platform of the search failed"));
}

TEST(CommandLine, EveryCommandTakesHelp) {
    for (const std::string command :
         {"classify", "search", "extract", "adpage", "candidates", "plan"}) {
        // Help wins over whatever else the line holds.
        const CliRun run = run_cli({command, "--platform", "ebay", "--help", "stray"});
        EXPECT_EQ(run.exit_status, 0) << command;
        EXPECT_EQ(run.errors, "") << command;
        ASSERT_FALSE(run.output_lines.empty()) << command;
        // `rfind` with position 0 can only match at the start, which makes this a prefix test.
        EXPECT_EQ(run.output_lines[0].rfind("quorvane-cli " + command + ": ", 0), 0u);
        const std::string text = output_of(run);
        EXPECT_THAT(text, HasSubstr("\nUsage: quorvane-cli " + command)) << command;
        EXPECT_THAT(text, HasSubstr("\n  --help ")) << command;
        EXPECT_THAT(text, HasSubstr("\nExit status:\n  0  success\n")) << command;
        // Compares two booleans, so it checks both ways: status 3 must be listed for `search` and
        // must be absent for the other commands.
        EXPECT_EQ(text.find("\n  3  ") != std::string::npos, command == "search") << command;
    }
    const CliRun extract = run_cli({"extract", "--help"});
    EXPECT_THAT(extract.output_lines, Contains(StartsWith("  --limit N ")));
    EXPECT_THAT(extract.output_lines,
                Contains(HasSubstr("one of: eBay, LeBonCoin, Radioamateur-FR, Kleinanzeigen,")));
}

TEST(CommandLine, RefusedValuesAreNamedWithTheAcceptedOnes) {
    const std::string file = write_temp("<p></p>");
    // The arguments that complete an `extract` command when a case gives only the option under
    // test.
    const std::vector<std::string> page{"--platform", "eBay", "--url", "https://www.ebay.fr/",
                                        file};
    struct Case {
        std::vector<std::string> args;
        std::string named;     // the refused value as the message quotes it
        std::string accepted;  // part of what the message lists as accepted
    };
    // Names match exactly, case included: `ebay` and `EBAY` are refused although `eBay` is
    // accepted. `Toutes` is accepted by `plan` and `search` but not by `extract`, which needs one
    // real platform. The escape byte in the zone must come back as U+FFFD, so the message cannot
    // drive the terminal. 2147483648 is one above the largest limit, 2147483647.
    const std::vector<Case> cases{
        {{"plan", "--platform", "ebay"}, "--platform 'ebay'", "Toutes, eBay, LeBonCoin, "},
        {{"search", "--platform=EBAY"}, "--platform 'EBAY'", "Toutes, eBay, "},
        {{"extract", "--platform", "Toutes", "--url", "https://www.ebay.fr/", file},
         "--platform 'Toutes'",
         "one of: eBay, LeBonCoin, "},
        {{"candidates", "--platform", "", file}, "--platform ''", "one of: eBay, "},
        {{"plan", "--zone", "france"}, "--zone 'france'", "Monde, Europe, France, "},
        {{"search", "--zone", "Japon"}, "--zone 'Japon'", "Royaume-Uni, Asie"},
        {{"plan", "--zone", "Fr\x1b[2Jance"}, "--zone 'Fr\uFFFD[2Jance'", "France"},
        {{"plan", "--brand", "icom"}, "--brand 'icom'", "Toutes, Icom, Yaesu, "},
        {{"search", "--type", "micro"}, "--type 'micro'", "Tous, Transceiver HF, "},
        {{"search", "--format", "xml"}, "--format 'xml'", "one of: jsonl, csv, table"},
        {{"search", "--price-max", "-1"}, "--price-max '-1'", "whole number of euros, 0 or more"},
        {{"search", "--price-min", "cent"}, "--price-min 'cent'", "whole number of euros"},
        {{"extract", "--platform", "eBay", "--url", "/sch/i.html", file},
         "--url '/sch/i.html'",
         "an absolute http or https URL"},
        {{"adpage", "--platform", "eBay", "--url", "ftp://www.ebay.fr/a", file},
         "--url 'ftp://www.ebay.fr/a'",
         "an absolute http or https URL"},
        {{"extract", "--limit", "0"}, "--limit '0'", "a whole number from 1 to 2147483647"},
        {{"extract", "--limit", "2147483648"}, "--limit '2147483648'", "from 1 to 2147483647"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        // Three arguments mean the command, one option and its value, as in the `--limit` cases.
        // They get the platform, URL and file here, so that the limit is the only thing left to
        // refuse. The longer `extract` cases already carry their own and stay as they are.
        if (args[0] == "extract" && args.size() == 3) {
            args.insert(args.end(), page.begin(), page.end());
        }
        const CliRun run = run_cli(args);
        EXPECT_EQ(run.exit_status, 2) << c.named;
        EXPECT_TRUE(run.output_lines.empty()) << c.named;
        EXPECT_THAT(run.errors, HasSubstr(c.named + " is not accepted")) << run.errors;
        EXPECT_THAT(run.errors, HasSubstr(c.accepted)) << run.errors;
        // The usage shown must be that of the command that was run, not a general one.
        EXPECT_THAT(run.errors, HasSubstr("\nUsage: quorvane-cli " + args[0])) << run.errors;
    }
}

}  // namespace
