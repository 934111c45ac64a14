#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli_run.h"

namespace {

using ::testing::HasSubstr;

using quorvane::testing::CliRun;
using quorvane::testing::run_cli;
using quorvane::testing::write_temp;

TEST(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
    const std::string page = write_temp("<a href='https://www.subito.it/a/1.htm'>y</a>");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"plan"}, ""},
        {{"--help"}, ""},
        {{"classify"}, "\"Icom IC-7300\"\n"},
        {{"candidates", "--platform", "Subito", page}, ""},
    };
    for (const auto& [args, input] : cases) {
        const CliRun run = run_cli(args, input, "/dev/full");
        EXPECT_EQ(run.exit_status, 1) << args[0];
        EXPECT_EQ(run.errors, "quorvane-cli: cannot write to standard output\n") << args[0];
    }
}

TEST(CommandLine, HelpListsTheExitStatuses) {
    const CliRun run = run_cli({"--help"});
    ASSERT_EQ(run.exit_status, 0);
    std::string text;
    for (const std::string& line : run.output_lines) {
        text += line + '\n';
    }
    EXPECT_THAT(text, HasSubstr("Exit status:\n  0  success\n  1  runtime error, or standard "
                                "output could not be written\n  2  bad arguments\n  3  search: "));
}

}  // namespace
